// Rate conversion against sox over a long file: after ten minutes our output still lines up with
// sox's (`sox in.wav -r R out.wav`), to well within one input frame, and has sox's length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/LWaveFile.h"
#include "process/LHeadlessProgress.h"
#include "stream/LPRSourceToSink.h"
#include "stream/LSRCConvertRate.h"
#include "support/LOracle.h"
#include "support/LTempDir.h"

namespace sonetto {
namespace {

constexpr int32_t kSeconds = 600;

// Ten minutes of silence with half a second of low-passed noise from 0.5 s and from 599 s on,
// written quickly: only the bursts are computed.
class LBurstSource : public LSoundSourceBase {
public:
    explicit LBurstSource(int32_t rate)
        : LSoundSourceBase(rate, 1, FullScale), m_end(int64_t{rate} * kSeconds) {}

    void Read(LSample* buffer, int32_t frames) override {
        const int32_t rate = GetSampleRate();
        for (int32_t i = 0; i < frames; ++i, ++m_position) {
            const int64_t second = m_position / (rate / 2); // in halves of a second
            if (second != 1 && second != 2 * kSeconds - 2) {
                buffer[i] = 0;
                continue;
            }
            m_state = m_state * 1664525u + 1013904223u;
            const double white = static_cast<double>(m_state >> 8) / (1 << 23) - 1.0;
            m_smooth += (white - m_smooth) / 3; // a gentle low-pass, so the peak is broad
            buffer[i] = static_cast<LSample>(std::lround(m_smooth * FullScale * 0.8));
        }
    }
    int32_t GetPositionSample() override { return static_cast<int32_t>(m_position); }
    int32_t GetEndSample() override { return static_cast<int32_t>(m_end); }

private:
    int64_t m_end;
    int64_t m_position = 0;
    uint32_t m_state = 99;
    double m_smooth = 0;
};

std::vector<double> ReadFrom(LSoundSourceBase& source, int32_t frame, int32_t frames) {
    source.Seek(frame);
    std::vector<LSample> samples(static_cast<size_t>(frames));
    source.Read(samples.data(), frames);
    return {samples.begin(), samples.end()};
}

// The lag, in frames and fractions of a frame, at which `b` matches `a` best (b[i + lag] against
// a[i]): the largest cross-correlation within +-16 frames, refined by a parabola through it and
// its neighbours.
double LagOf(const std::vector<double>& a, const std::vector<double>& b) {
    const int kMax = 16;
    std::vector<double> c(2 * kMax + 1, 0);
    for (int k = -kMax; k <= kMax; ++k)
        for (size_t i = kMax; i + kMax < a.size(); ++i)
            c[static_cast<size_t>(k + kMax)] += a[i] * b[static_cast<size_t>(int64_t(i) + k)];
    const size_t best = static_cast<size_t>(std::max_element(c.begin(), c.end()) - c.begin());
    if (best == 0 || best == c.size() - 1)
        return best == 0 ? -kMax : kMax;
    const double l = c[best - 1], m = c[best], r = c[best + 1];
    return static_cast<double>(best) - kMax + (l - r) / (2 * (l - 2 * m + r));
}

TEST(LSRCConvertRate, KeepsInStepWithSoxOverTenMinutes) {
    SONETTO_REQUIRE_PROGRAM("sox");
    const std::pair<int32_t, int32_t> pairs[] = {{48000, 44100}, {44100, 48000}, {8000, 44100}};
    test::LTempDir dir;
    for (auto [from, to] : pairs) {
        SCOPED_TRACE(testing::Message() << from << " -> " << to);
        const std::string in = dir.File("in.wav"), out = dir.File("sox.wav");
        {
            LHeadlessProgress progress;
            LPRSourceToSink write{"Writing", LSoundSource(new LBurstSource(from)),
                                  LWaveFile::OpenSink(in, from, 0, 16, 1)};
            ASSERT_EQ(RunProcess(progress, write), LProcessResult::kDone);
        }
        ASSERT_TRUE(test::Sox({in, "-r", std::to_string(to), out}));
        LSoundSource sox = LWaveFile::OpenSource(out);
        LSoundSource ours = LSPConvertRate(to).OpenSource(LWaveFile::OpenSource(in));
        ASSERT_TRUE(sox->IsOk());
        EXPECT_EQ(ours->GetEndSample(), int64_t{to} * kSeconds);
        EXPECT_EQ(ours->GetEndSample(), sox->GetEndSample());
        // Each burst with a little silence around it, at the start and at the end of the file.
        for (double at : {0.45, kSeconds - 1.05}) {
            SCOPED_TRACE(at);
            const int32_t first = static_cast<int32_t>(at * to), frames = to * 6 / 10;
            const double lag = LagOf(ReadFrom(*sox, first, frames), ReadFrom(*ours, first, frames));
            // In input frames: within one, by a wide margin.
            EXPECT_LT(std::fabs(lag * from / to), 0.1) << "lag " << lag << " output frames";
        }
        ours = LSoundSource();
        sox = LSoundSource();
        std::filesystem::remove(in);
        std::filesystem::remove(out);
    }
}

} // namespace
} // namespace sonetto
