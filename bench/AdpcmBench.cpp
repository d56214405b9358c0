// adpcm: an IMA ADPCM WAV file of 10 minutes of 44.1 kHz stereo (written by sox) decoded to a
// 16-bit PCM WAV file through the compressed-WAV reader and the PCM sink, against
// `sox in.wav -e signed-integer -b 16 out.wav`.
#include <string>
#include <vector>

#include "formats/LWaveFile.h"
#include "support/LBench.h"

using namespace sonetto;

int main() {
    const std::string folder = bench::BenchFolder();
    const std::string in = folder + "/ima.wav";
    const std::string out = folder + "/out.wav";
    bench::RunOrDie({"sox", "-V1", "-n", "-r", "44100", "-c", "2", "-e", "ima-adpcm", in, "synth",
                     "600", "pinknoise", "vol", "0.5"});
    const int runs = bench::Runs(5);
    const double ours = bench::TimeMedian(runs, [&] {
        LSoundSource source = LWaveFile::OpenSource(in);
        LSoundSink sink =
            LWaveFile::OpenSink(out, source->GetSampleRate(), 0, 16, source->GetChannels());
        std::vector<LSample> block(static_cast<size_t>(kBlockFrames) * source->GetChannels());
        // The length is an estimate until the end is met, so read until it stops moving.
        while (source->GetPositionSample() < source->GetEndSample()) {
            const int32_t frames =
                std::min(kBlockFrames, source->GetEndSample() - source->GetPositionSample());
            source->Read(block.data(), frames);
            sink->Write(block.data(), frames);
        }
    });
    const double sox =
        bench::TimeProgramMedian(runs, {"sox", "-V1", in, "-e", "signed-integer", "-b", "16", out});
    bench::PrintComparison("adpcm", ours, "sox", sox);
    return 0;
}
