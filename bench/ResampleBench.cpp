// resample: a 10-minute 44.1 kHz stereo 16-bit file converted to 48 kHz through the pump into a
// 16-bit WAV sink, against `sox in.wav -r 48000 out.wav` on the same file. Beside the times it
// prints how far each result's length is from the input's duration at 48 kHz, in frames.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/LWaveFile.h"
#include "process/LHeadlessProgress.h"
#include "stream/LPRSourceToSink.h"
#include "support/LBench.h"

using namespace sonetto;

int main() {
    const std::string in = bench::BenchFolder() + "/in.wav";
    const std::string ours = bench::BenchFolder() + "/ours.wav";
    const std::string theirs = bench::BenchFolder() + "/sox.wav";
    bench::RunOrDie({"sox", "-V1", "-n", "-r", "44100", "-c", "2", "-b", "16", in, "synth", "600",
                     "pinknoise", "vol", "0.5"});
    const int runs = bench::Runs(5);
    const double time = bench::TimeMedian(runs, [&] {
        LHeadlessProgress progress("Converting");
        LPRSourceToSink record{"Converting", LWaveFile::OpenSource(in),
                               LWaveFile::OpenSink(ours, 48000, 0, 16, 2)};
        if (RunProcess(progress, record) != LProcessResult::kDone) {
            std::fprintf(stderr, "bench resample: the pump failed\n");
            std::exit(2);
        }
    });
    const double peer = bench::TimeProgramMedian(runs, {"sox", "-V1", in, "-r", "48000", theirs});
    bench::PrintComparison("resample", time, "sox", peer);
    const int64_t exact = int64_t{LWaveFile::OpenSource(in)->GetEndSample()} * 48000 / 44100;
    const int64_t oursFrames = LWaveFile::OpenSource(ours)->GetEndSample();
    const int64_t soxFrames = LWaveFile::OpenSource(theirs)->GetEndSample();
    std::printf("bench resample: length error ours %+lld frames, sox %+lld frames (of %lld)\n",
                static_cast<long long>(oursFrames - exact),
                static_cast<long long>(soxFrames - exact), static_cast<long long>(exact));
    return 0;
}
