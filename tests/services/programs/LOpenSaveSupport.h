#pragma once
// Shared pieces of the open and save tests: a fixture with settings, a cut tank and a scripted
// user interface, the test signal, and the checks that run the peer tools on what was written.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/LSettings.h"
#include "document/LCutListAudio.h"
#include "programs/LGenSink.h"
#include "programs/LSoundSourceOpen.h"
#include "support/LCutTankFolder.h"
#include "support/LScriptedUserInterface.h"
#include "support/LTempDir.h"
#include "support/LTempSettings.h"

namespace sonetto::test {

// Two tones per channel, different in each, 16-bit values (interleaved).
std::vector<int16_t> TestTone(int32_t rate, int channels, double seconds);
std::vector<int32_t> Widened(const std::vector<int16_t>& samples);

// A file decoded by ffmpeg to 16-bit interleaved samples with its rate and channel count.
struct LDecoded {
    std::vector<int32_t> samples;
    int32_t rate = 0;
    int channels = 0;
    size_t Frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};
LDecoded FfmpegDecode16(const std::string& path);

// The normalised correlation of one channel of `test` with the same channel of `reference`, at
// the lag (within +-maxLag frames) where it is highest: 1 for the same signal, about 0 for noise.
double BestCorrelation(const std::vector<int32_t>& reference, const std::vector<int32_t>& test,
                       int channels, int channel, int maxLag);

// Points the components of the program's adapters at the built programs.
void UseBuiltAdapters();

class OpenSaveTest : public ::testing::Test {
protected:
    OpenSaveTest() { UseBuiltAdapters(); }
    ~OpenSaveTest() override { EXPECT_TRUE(ui.ScriptUsed()) << "scripted answers left over"; }

    // LSoundSourceOpen inside a headless window; the result, the source in `source`.
    LProcessResult Open(const std::string& path, LSoundSource& source, bool askOnce = true);
    // Process(LSESaveToSink) of `audio` to `path` in a window of the scripted interface.
    LProcessResult Save(const LCutListAudio& audio, const std::string& path,
                        bool showOptions = false);
    // A 16-bit WAV file of samples.
    std::string Wav(const std::string& name, const std::vector<int16_t>& samples, uint32_t rate,
                    uint16_t channels);

    LCutTankFolder tank;
    LTempSettings settings;
    LTempDir files;
    LScriptedUserInterface ui;
};

} // namespace sonetto::test
