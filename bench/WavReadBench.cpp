// wav-read: a 10-minute 44.1 kHz stereo 16-bit file read through the WAV reader in 8192-frame
// blocks and written through the 16-bit PCM sink, against `sox in.wav out.wav`.
// wav-read-limit: the same against `cp`, the bound any copy has to respect.
#include <cstdio>
#include <string>
#include <vector>

#include "formats/LWaveFile.h"
#include "support/LBench.h"

using namespace sonetto;

namespace {

void CopyThroughSourceAndSink(const std::string& in, const std::string& out) {
    LSoundSource source = LWaveFile::OpenSource(in);
    LSoundSink sink =
        LWaveFile::OpenSink(out, source->GetSampleRate(), 0, 16, source->GetChannels());
    std::vector<LSample> block(static_cast<size_t>(kBlockFrames) * source->GetChannels());
    const int32_t end = source->GetEndSample();
    while (source->GetPositionSample() < end) {
        const int32_t frames = std::min(kBlockFrames, end - source->GetPositionSample());
        source->Read(block.data(), frames);
        sink->Write(block.data(), frames);
    }
}

} // namespace

int main() {
    const std::string in = bench::BenchFolder() + "/in.wav";
    const std::string out = bench::BenchFolder() + "/out.wav";
    bench::RunOrDie({"sox", "-V1", "-n", "-r", "44100", "-c", "2", "-b", "16", in, "synth", "600",
                     "pinknoise", "vol", "0.5"});
    const int runs = bench::Runs(5);
    const double ours = bench::TimeMedian(runs, [&] { CopyThroughSourceAndSink(in, out); });
#ifdef SONETTO_BENCH_LIMIT
    const double peer = bench::TimeProgramMedian(runs, {"cp", in, out});
    bench::PrintComparison("wav-read-limit", ours, "cp", peer);
#else
    const double peer = bench::TimeProgramMedian(runs, {"sox", "-V1", in, out});
    bench::PrintComparison("wav-read", ours, "sox", peer);
#endif
    return 0;
}
