// resample-quality: not a timing. A 997 Hz sine at half scale, 44.1 kHz 16-bit, converted to
// 48 kHz 16-bit by the pump and by `sox in.wav -r 48000 out.wav`; prints the signal-to-noise
// ratio of each result (a sine fitted to it, everything else counted as noise and distortion).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/LWaveFile.h"
#include "process/LHeadlessProgress.h"
#include "stream/LPRSourceToSink.h"
#include "support/LBench.h"
#include "support/LSineFit.h"

using namespace sonetto;

namespace {

// A source over samples in memory, for writing the input file.
class LSineSource : public LSoundSourceBase {
public:
    explicit LSineSource(std::vector<LSample> samples)
        : LSoundSourceBase(44100, 1, FullScale), m_samples(std::move(samples)) {}
    void Read(LSample* buffer, int32_t frames) override {
        for (int32_t i = 0; i < frames; ++i, ++m_position)
            buffer[i] = m_position < static_cast<int64_t>(m_samples.size())
                            ? m_samples[static_cast<size_t>(m_position)]
                            : 0;
    }
    int32_t GetPositionSample() override { return static_cast<int32_t>(m_position); }
    int32_t GetEndSample() override { return static_cast<int32_t>(m_samples.size()); }

private:
    std::vector<LSample> m_samples;
    int64_t m_position = 0;
};

void Pump(LSoundSource source, LSoundSink sink) {
    LHeadlessProgress progress("Converting");
    LPRSourceToSink record{"Converting", std::move(source), std::move(sink)};
    if (RunProcess(progress, record) != LProcessResult::kDone) {
        std::fprintf(stderr, "bench resample-quality: the pump failed\n");
        std::exit(2);
    }
}

// The SNR of the file's tone over its middle (the first and last tenth of a second left out).
double SnrOf(const std::string& path) {
    LSoundSource source = LWaveFile::OpenSource(path);
    std::vector<LSample> samples(static_cast<size_t>(source->GetEndSample()));
    source->Read(samples.data(), source->GetEndSample());
    const size_t edge = 4800;
    const std::vector<LSample> middle(samples.begin() + edge, samples.end() - edge);
    return test::FitSine(test::ChannelOf(middle, 1, 0), 48000).SnrDb();
}

} // namespace

int main() {
    const std::string in = bench::BenchFolder() + "/in.wav";
    const std::string ours = bench::BenchFolder() + "/ours.wav";
    const std::string theirs = bench::BenchFolder() + "/sox.wav";
    // Exactly rounded 16-bit samples (stream scale: value * 16).
    std::vector<LSample> tone = test::SineSamples(3 * 44100, 44100, 997, 16383.5);
    for (LSample& v : tone)
        v *= 16;
    Pump(LSoundSource(new LSineSource(tone)), LWaveFile::OpenSink(in, 44100, 0, 16, 1));
    Pump(LWaveFile::OpenSource(in), LWaveFile::OpenSink(ours, 48000, 0, 16, 1));
    bench::RunOrDie({"sox", "-V1", in, "-r", "48000", theirs});
    std::printf("bench resample-quality: ours %.1f dB SNR, sox %.1f dB SNR\n", SnrOf(ours),
                SnrOf(theirs));
    return 0;
}
