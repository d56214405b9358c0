#pragma once
// The application controller with every seam scripted or recorded: settings and data folders in
// a temporary folder, a fresh cut tank folder, a scripted user interface, a recording main view,
// an in-memory system clipboard and a recording player.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LSettings.h"
#include "controller/MainDialog.h"
#include "support/LCutTankFolder.h"
#include "support/LRecordingMainView.h"
#include "support/LScriptedUserInterface.h"
#include "support/LTempDir.h"
#include "support/LTempSettings.h"
#include "support/LWavBuilder.h"

namespace sonetto::test {

class ControllerTest : public ::testing::Test {
protected:
    ControllerTest() { dialog.SetPlayerControl(&player); }
    ~ControllerTest() override { EXPECT_TRUE(ui.ScriptUsed()) << "scripted answers left over"; }

    // A new active document holding `samples` (interleaved).
    LSEFile& Document(const std::vector<int32_t>& samples, int32_t rate = 44100,
                      uint8_t channels = 1) {
        bool ask = true;
        EXPECT_TRUE(dialog.AddFileToList("", ask));
        LSEFile& file = *dialog.GetActiveFile();
        file.audio = MakeDocument(samples, rate, channels);
        return file;
    }
    // A 16-bit PCM WAV file of `samples` in the test's folder.
    std::string Wav(const std::string& name, const std::vector<int16_t>& samples,
                    uint32_t rate = 44100, uint16_t channels = 1) {
        const std::string path = files.File(name);
        WriteFileBytes(path,
                       LWavBuilder().Fmt(1, channels, rate, 16).Data(Le16Bytes(samples)).Build());
        return path;
    }
    static std::vector<int32_t> Samples(const LSEFile& file) { return ReadDocument(file.audio); }
    // The answers of a message box the controller shows.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : ui.messages)
            texts.push_back(m.text);
        return texts;
    }
    void NoAutoPlay() { SettingsWriteFlag("Settings", "AutoPlaybackAfterEffects", false); }

    LCutTankFolder tank;
    LTempSettings settings;
    LTempDir files;
    LRecordingMainView view;
    LScriptedUserInterface ui;
    LMemoryClipboard clipboard;
    LRecordingPlayer player;
    MainDialog dialog{view, ui, clipboard};
};

// Frames 0, 1, 2, ... as 16-bit values, and the same in the internal scale.
inline std::vector<int16_t> Ramp16(size_t count, int step = 1) {
    std::vector<int16_t> v(count);
    for (size_t i = 0; i < count; ++i)
        v[i] = static_cast<int16_t>(int(i) * step);
    return v;
}
inline std::vector<int32_t> Internal(const std::vector<int16_t>& v) {
    std::vector<int32_t> out(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        out[i] = v[i] * 16;
    return out;
}

} // namespace sonetto::test
