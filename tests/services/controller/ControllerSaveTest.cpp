// Save and Save As through the save process of each extension: the options dialog on Save As,
// the real-audio question, a cancelled options dialog, and opening an encoded file back.
#include <filesystem>

#include "ControllerFixture.h"
#include "app/LSettingKeys.h"
#include "base/LPath.h"
#include "support/LOracle.h"

namespace sonetto::test {
namespace {

TEST_F(ControllerTest, SaveAsMp3AsksForTheOptionsAndTheFileOpensBack) {
    SONETTO_REQUIRE_PROGRAM("lame");
    LSEFile& file = Document(RampSamples(22050, 16), 22050, 1);
    file.dirty = true;
    const std::string target = files.File("song.mp3");
    ui.AnswerSave(target, 2);
    LMP3EncoderSettings chosen;
    chosen.cbrBitRate = 96;
    ui.AnswerDialog(LMP3EncodeValues{chosen});
    dialog.CmSaveAs();
    // A document never saved: its name, with the extension of the type last chosen.
    ASSERT_EQ(ui.saveDialogs.size(), 1u);
    EXPECT_EQ(ui.saveDialogs[0].fileName, "Untitled 1.wav");
    EXPECT_EQ(file.path, target);
    EXPECT_FALSE(file.dirty);
    EXPECT_EQ(SettingsRead(keys::MP3Encoder::kCBRBitRate), 96);
    EXPECT_EQ(SettingsRead(keys::Settings::kSaveAsFormat), 2);

    // Save (no options) writes it again with the stored ones.
    file.dirty = true;
    dialog.CmSave(false);
    EXPECT_FALSE(file.dirty);

    bool ask = true;
    dialog.CmClose();
    ASSERT_TRUE(dialog.LoadFile(target, ask));
    EXPECT_EQ(dialog.GetActiveFile()->audio.GetSampleRate(), 22050);
    EXPECT_NEAR(double(dialog.GetActiveFile()->audio.GetEndSample()), 22050.0, 1152.0 * 2);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ControllerTest, CancelledOptionsKeepThePathAndTheChanges) {
    const std::string old = Wav("old.wav", Ramp16(100, 3));
    bool ask = true;
    ASSERT_TRUE(dialog.LoadFile(old, ask));
    LSEFile& file = *dialog.GetActiveFile();
    file.dirty = true;
    const std::string target = files.File("new.ogg");
    ui.AnswerSave(target, 3);
    ui.CancelDialog(LDialogId::OggEncode);
    SettingsWrite(keys::Settings::kSaveAsFormat, 4); // Apple AIFF
    dialog.CmSaveAs();
    // The dialog starts in the document's folder, with its name in the type last chosen.
    ASSERT_EQ(ui.saveDialogs.size(), 1u);
    EXPECT_EQ(ui.saveDialogs[0].folder, LPathFolder(old));
    EXPECT_EQ(ui.saveDialogs[0].fileName, "old.aif");
    EXPECT_EQ(ui.saveDialogs[0].filters[3].text, "Apple AIFF (*.aif, *.aiff)");
    EXPECT_EQ(file.path, old);
    EXPECT_TRUE(file.dirty);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(ui.progressErrors.empty());
}

TEST_F(ControllerTest, SavingRealAudioOffersSaveAs) {
    LSEFile& file = Document(RampSamples(10, 16));
    file.path = files.File("talk.RM");
    file.dirty = true;
    ui.AnswerMessage(LAnswer::No);
    dialog.CmSave(false);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Saving in real audio file format is not supported. Do you want to save in another "
              "format (wav, mp3, gsm, vox) instead?");
    EXPECT_EQ(file.path, files.File("talk.RM"));
    EXPECT_TRUE(file.dirty);
    EXPECT_FALSE(std::filesystem::exists(file.path));
}

} // namespace
} // namespace sonetto::test
