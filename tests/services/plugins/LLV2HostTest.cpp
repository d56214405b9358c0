// The LV2 host with the tests' own bundle: exact gains and offsets, the layouts, the reported
// latency, atom ports, control values kept per URI for the run, and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "LPluginTestSupport.h"
#include "plugins/LPluginEffects.h"
#include "plugins/LPluginForms.h"
#include "process/LHeadlessProgress.h"
#include "support/LCutTankFolder.h"
#include "support/LScriptedUserInterface.h"
#include "support/LTempSettings.h"

namespace sonetto::test {
namespace {

// Runs noise through the LV2 effect pass and compares the result with arithmetic on the input.
// Apply builds a document, hands it with a URI to RunProcess and reads the samples back; MaxError
// reduces the comparison to one number. Control values travel apart from the record: the dialog
// forms or SetLV2RunControls keep them under the URI, and a later pass with that URI uses them.
class LV2HostTest : public ::testing::Test {
protected:
    LProcessResult Apply(const std::string& uri, const std::vector<int32_t>& samples,
                         uint8_t channels, std::vector<int32_t>& out) {
        LCutListAudio document = MakeDocument(samples, 44100, channels);
        ProcessApplyLV2Effect record{&document, uri};
        const LProcessResult result = RunProcess(progress, record);
        out = ReadDocument(document);
        return result;
    }
    static int32_t MaxError(const std::vector<int32_t>& out, const std::vector<int32_t>& in,
                            double gain, int32_t add = 0) {
        // Differing lengths give INT32_MAX, so a lost or added frame fails the callers' limit of
        // 16, and the loop below can index both vectors with one counter.
        if (out.size() != in.size())
            return INT32_MAX;
        int32_t most = 0;
        // The product is truncated before the offset is taken off: 160 at gain 0.5 and offset
        // 131068 should read 80 + 131068 = 131148.
        for (size_t i = 0; i < in.size(); ++i)
            most = std::max(
                most, std::abs(out[i] - static_cast<int32_t>(std::trunc(in[i] * gain)) - add));
        return most;
    }

    LCutTankFolder tank;
    LTempSettings settings;
    LHeadlessProgress progress{"Applying LV2 Effect"};
};

TEST_F(LV2HostTest, GainOffsetLatencyAndAtomPortsAreExact) {
    struct Case {
        std::string uri;
        uint8_t channels;
        int32_t frames;
        double gain;
        int32_t offset;
    };
    const Case cases[] = {
        {"urn:sonetto:test:gain", 2, 20000, 0.5, 0},
        {"urn:sonetto:test:gain", 1, 8193, 0.5, 0}, // the channel on both inputs
        {"urn:sonetto:test:dc", 2, 1, 1.0, 131068},
        {"urn:sonetto:test:latency", 2, 20000, 0.5, 0},
        {"urn:sonetto:test:latency", 1, 63, 0.5, 0},
        // It passes its input only with a well-formed empty sequence in and room out.
        {"urn:sonetto:test:atom", 2, 8192, 1.0, 0},
    };
    for (const Case& c : cases) {
        // Noise peaks at 16000 x 16 = 256000, so the dc case stays within full scale: 256000 +
        // 131068 = 387068 against 524272.
        const std::vector<int32_t> in = Noise(size_t(c.frames), c.channels, 11, 16000);
        std::vector<int32_t> out;
        ASSERT_EQ(Apply(c.uri, in, c.channels, out), LProcessResult::kDone) << c.uri;
        EXPECT_LE(MaxError(out, in, c.gain, c.offset), 16)
            << c.uri << " on " << int(c.channels) << " channels, " << c.frames << " frames";
    }
}

TEST_F(LV2HostTest, ControlValuesSetInTheDialogHoldForTheRun) {
    const std::string uri = "urn:sonetto:test:gain";
    LScriptedUserInterface ui;
    // Both answers are scripted before the dialog runs, because Settings() below opens the
    // controls dialog while this one is still being answered.
    ui.AnswerDialogWith(LDialogId::LV2Plugin, [&](LDialogValues& values) {
        LLV2PluginForm& form = *std::get<LLV2PluginValues>(values).form;
        for (size_t i = 0; i < form.Entries().size(); ++i)
            if (form.Entries()[i].uri == uri)
                form.Select(int(i));
        form.Settings(); // no interface of its own: the generic dialog
        return form.Ok();
    });
    ui.AnswerDialogWith(LDialogId::LV2Controls, [](LDialogValues& values) {
        LLV2ControlsForm& form = *std::get<LLV2ControlsValues>(values).form;
        EXPECT_EQ(form.Name(), "Sonetto Test Gain");
        EXPECT_EQ(form.Rows().size(), 1u);
        EXPECT_EQ(form.Rows()[0].name, "Gain");
        EXPECT_EQ(form.Rows()[0].value, 0.5f);
        form.SetValue(0, 7.0f);
        EXPECT_EQ(form.Rows()[0].value, 2.0f) << "held to the port's maximum";
        // The row holds 0.25 when the dialog is accepted, not the 2.0 that 7 was held to, so the
        // first pass below must show a gain of 0.25.
        form.SetValue(0, 0.25f);
        return true;
    });
    // Open lists the plug-ins through the scan program, so its path has to be in the settings
    // first.
    UseTestScanProgram();
    LLV2PluginForm form(ui);
    form.Open();
    LDialogValues values = LLV2PluginValues{&form};
    ASSERT_TRUE(ui.RunDialog(values));
    EXPECT_EQ(form.SelectedUri(), uri);
    const std::vector<int32_t> in = Noise(10000, 2, 2, 16000);
    std::vector<int32_t> out;
    ASSERT_EQ(Apply(uri, in, 2, out), LProcessResult::kDone);
    EXPECT_LE(MaxError(out, in, 0.25), 16);
    // An empty set replaces the 0.25 kept for this URI; the same input must then come out at the
    // port's default of 0.5.
    SetLV2RunControls(uri, {});
    ASSERT_EQ(Apply(uri, in, 2, out), LProcessResult::kDone);
    EXPECT_LE(MaxError(out, in, 0.5), 16) << "without values the port defaults";
    EXPECT_TRUE(ui.ScriptUsed());
}

TEST_F(LV2HostTest, PlugInsThatCannotRunAreRefusedWithTheReason) {
    const struct {
        std::string uri;
        std::string reason;
    } cases[] = {
        {"urn:sonetto:test:needs", "worker#schedule"},
        {"urn:sonetto:test:none", "is not installed"},
    };
    for (const auto& c : cases) {
        // A progress of its own per case, so that the one error counted below belongs to this
        // plug-in.
        LHeadlessProgress quiet("Applying LV2 Effect");
        const std::vector<int32_t> in = Noise(100, 2);
        LCutListAudio document = MakeDocument(in, 44100, 2);
        ProcessApplyLV2Effect record{&document, c.uri};
        EXPECT_EQ(RunProcess(quiet, record), LProcessResult::kFailed);
        EXPECT_EQ(ReadDocument(document), in);
        ASSERT_EQ(quiet.Errors().size(), 1u);
        EXPECT_EQ(quiet.Errors()[0].rfind("Applying LV2 effect FAILED.", 0), 0u);
        EXPECT_NE(quiet.Errors()[0].find(c.reason), std::string::npos) << quiet.Errors()[0];
    }
}

} // namespace
} // namespace sonetto::test
