// "VST Plugins..." and "LV2 Effects..." through the controller: the plug-in chosen in its dialog
// changes the selection as one undo step, which undoes; a cancel, a failure or a plug-in that does
// not load leaves the document and the undo list alone.
#include <unistd.h>

#include "../controller/ControllerFixture.h"
#include "LPluginTestSupport.h"
#include "controller/LCommandIds.h"
#include "plugins/LPluginForms.h"

namespace sonetto::test {
namespace {

class PluginCommandsTest : public ControllerTest {
protected:
    PluginCommandsTest() {
        UseTestScanProgram();
        NoAutoPlay();
    }
    // The plug-in dialog's OK on the entry named `name`, after `before` (if any) ran.
    template <class Values, class Form>
    void ChooseEntry(LDialogId id, const std::string& name, std::function<void()> before = {}) {
        ui.AnswerDialogWith(id, [name, before](LDialogValues& values) {
            Form& form = *std::get<Values>(values).form;
            for (size_t i = 0; i < form.Entries().size(); ++i)
                if (form.Entries()[i].name == name)
                    form.Select(int(i));
            if (before)
                before();
            return form.Ok();
        });
    }
    void ChooseVST(const std::string& name, std::function<void()> before = {}) {
        ChooseEntry<LVSTPluginValues, LVSTPluginForm>(LDialogId::VSTPlugin, name, before);
    }
    void ChooseLV2(const std::string& name) {
        ChooseEntry<LLV2PluginValues, LLV2PluginForm>(LDialogId::LV2Plugin, name);
    }
    LVSTFolder folder{{"gain"}};
};

TEST_F(PluginCommandsTest, AVSTPlugInChangesTheSelectionAsOneUndoStep) {
    ASSERT_TRUE(SettingsWriteText("Settings", "VSTFolder", folder.Folder()));
    const std::vector<int32_t> in = Noise(30000, 2, 4, 16000);
    LSEFile& file = Document(in, 44100, 2);
    file.SetSelection(10000, 20000, 10000);
    ChooseVST("Sonetto Test Gain");
    dialog.ExecuteCommand(cmd::kVSTPlugins);
    EXPECT_EQ(ui.progressTitles.back(), "Applying VST Effect");
    const std::vector<int32_t> out = Samples(file);
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const bool inside = i >= 20000 && i < 40000;
        const int32_t expected = inside ? static_cast<int32_t>(in[i] * 0.5) : in[i];
        ASSERT_LE(std::abs(out[i] - expected), inside ? 16 : 0) << i;
    }
    EXPECT_EQ(file.GetUndoName(), "VST Effects");
    EXPECT_EQ(file.cursor, 10000);
    dialog.CmUndo();
    EXPECT_EQ(Samples(file), in);
}

TEST_F(PluginCommandsTest, AnLV2PlugInWorksOnTheWholeFileWhenNothingIsSelected) {
    const std::vector<int32_t> in = Noise(5000, 1, 9, 16000);
    LSEFile& file = Document(in, 44100, 1);
    ChooseLV2("Sonetto Test DC");
    dialog.ExecuteCommand(cmd::kLV2Effects);
    EXPECT_EQ(file.selectionStart, 0);
    EXPECT_EQ(file.selectionEnd, 5000);
    const std::vector<int32_t> out = Samples(file);
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_LE(std::abs(out[i] - (in[i] + 131068)), 16) << i;
    EXPECT_EQ(file.GetUndoName(), "LV2 Effects");
}

TEST_F(PluginCommandsTest, CancelFailureOrAPlugInThatDoesNotLoadChangeNothing) {
    ASSERT_TRUE(SettingsWriteText("Settings", "VSTFolder", folder.Folder()));
    const std::vector<int32_t> in = Noise(3000, 2);
    LSEFile& file = Document(in, 44100, 2);
    file.dirty = false;

    ui.CancelDialog(LDialogId::VSTPlugin);
    dialog.ExecuteCommand(cmd::kVSTPlugins);
    // Listed, then gone from its place before OK: it does not load. (Once loaded, a library
    // stays loaded for the run, so this comes first.)
    const std::string gain = folder.Path("gain");
    ChooseVST("Sonetto Test Gain", [gain] {
        ASSERT_EQ(::unlink(gain.c_str()), 0);
        WriteFileBytes(gain, {'n', 'o', 't', ' ', 'E', 'L', 'F'});
    });
    dialog.ExecuteCommand(cmd::kVSTPlugins);
    ASSERT_EQ(ui.progressErrors.size(), 1u);
    EXPECT_EQ(ui.progressErrors[0].rfind("Applying VST effect FAILED.", 0), 0u)
        << ui.progressErrors[0];
    // The progress window's Cancel (the listing comes from the cache then, without a window).
    ASSERT_EQ(::unlink(gain.c_str()), 0);
    folder.Add("mono");
    ui.CancelDialog(LDialogId::VSTPlugin);
    dialog.ExecuteCommand(cmd::kVSTPlugins);
    ChooseVST("Sonetto Test Gain");
    ui.CancelNextProgressAt(1);
    dialog.ExecuteCommand(cmd::kVSTPlugins);
    EXPECT_EQ(ui.progressErrors.size(), 1u);
    EXPECT_EQ(ui.progressTitles.back(), "Applying VST Effect");

    EXPECT_EQ(Samples(file), in);
    EXPECT_FALSE(file.CanUndo()) << "no undo entry for a pass that did not complete";
    EXPECT_FALSE(file.dirty);
}

} // namespace
} // namespace sonetto::test
