/*
 * Lends the process-wide cut tank a temporary folder for one test, and turns sample vectors into
 * documents and back through the real sink and source.
 */
#include "support/LCutTankFolder.h"

#include <gtest/gtest.h>

#include "document/LAudioCutTank.h"
#include "stream/LSoundSource.h"
#include "support/LVectorSource.h"

namespace sonetto::test {

LCutTankFolder::LCutTankFolder() {
    EXPECT_TRUE(LAudioCutTank::Global().SetWorkingFolder(m_dir.Path()))
        << "a cut of an earlier test is still referenced";
}

// Documents must be gone by now, so declare them after this object. The tank lets go of the folder
// here, before m_dir is destroyed.
LCutTankFolder::~LCutTankFolder() {
    LAudioCutTank& tank = LAudioCutTank::Global();
    EXPECT_EQ(tank.CutsInUse(), 0u) << "cuts are still referenced at the end of the test";
    tank.ReleaseWorkingFolder();
}

LCutListAudio MakeDocument(const std::vector<int32_t>& samples, int32_t sampleRate,
                           uint8_t channels) {
    LCutListAudio document;
    {
        LSoundSink sink = document.OpenSink(sampleRate, channels);
        // Whole frames only: 5 samples in 2 channels give 2 frames, and the last sample is left
        // out.
        const int32_t frames = static_cast<int32_t>(samples.size() / channels);
        for (int32_t done = 0; done < frames;) {
            // The final block is just the remainder, so the sink never reads past the vector's
            // end.
            const int32_t n = std::min(frames - done, kBlockFrames);
            sink->Write(samples.data() + size_t(done) * channels, n);
            done += n;
        }
        EXPECT_TRUE(sink->IsOk());
    }
    return document;
}

std::vector<int32_t> ReadDocument(const LCutListAudio& document) {
    LSoundSource source = document.OpenSource();
    return ReadAll(*source.Get());
}

std::vector<int32_t> RampSamples(size_t count, int32_t step) {
    std::vector<int32_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int32_t>(i) * step;
    return samples;
}

} // namespace sonetto::test
