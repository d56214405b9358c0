// The VST host with the tests' own plug-in: exact gains, the block announcements against the
// plug-in's call log, the channel layouts, refusals, NaN and huge outputs, latency, settings that
// reach the processing instance, and instances closed before anything else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "LPluginTestSupport.h"
#include "plugins/LPluginEffects.h"
#include "plugins/LPluginForms.h"
#include "plugins/LSRCVSTPlugin.h"
#include "process/LHeadlessProgress.h"
#include "support/LCutTankFolder.h"
#include "support/LScriptedUserInterface.h"
#include "support/LTempSettings.h"

namespace sonetto::test {
namespace {

// Drives the VST host with variants of one test plug-in and checks both the sound and the calls
// the plug-in received. Apply runs the whole effect pass on a document; some tests read from
// LSRCVSTPlugin directly to see single blocks. The plug-in appends its calls to the file that log
// names, in the form "dispatch opcode index value", and tests clear that file before the part they
// count. Configuration goes through LVSTEditorForm, whose accepted values a later pass hands to
// its own instances.
class VSTHostTest : public ::testing::Test {
protected:
    // The document through the plug-in as the command's pass runs it; the result and the
    // document's samples afterwards.
    LProcessResult Apply(const std::string& variant, const std::vector<int32_t>& samples,
                         uint8_t channels, std::vector<int32_t>& out) {
        LCutListAudio document = MakeDocument(samples, 44100, channels);
        ProcessApplyVSTEffect record{&document, TestVST(variant)};
        const LProcessResult result = RunProcess(progress, record);
        // Read back whatever the result was, so a caller can look at the samples after a failure
        // too.
        out = ReadDocument(document);
        return result;
    }
    static int32_t MaxDifference(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
        int32_t most = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            most = std::max(most, std::abs(a[i] - b[i]));
        // The loop covers the common length, and unequal lengths then give INT32_MAX, which
        // exceeds the limit of 16 used below.
        return a.size() == b.size() ? most : INT32_MAX;
    }
    static std::vector<int32_t> Scaled(const std::vector<int32_t>& in, double gain,
                                       int32_t add = 0) {
        std::vector<int32_t> out(in.size());
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = static_cast<int32_t>(std::trunc(in[i] * gain)) + add;
        return out;
    }

    LCutTankFolder tank;
    LTempSettings settings;
    // Constructing it puts the log's path into the environment before a test body can load the
    // plug-in, and destroying it takes the path out again.
    LVSTCallLog log;
    LHeadlessProgress progress{"Applying VST Effect"};
};

TEST_F(VSTHostTest, GainAndOffsetAreExactInEveryChannelLayout) {
    struct Case {
        std::string variant;
        uint8_t channels;
        double gain;
        int32_t offset; // in the internal scale
        size_t opens;   // instances the plug-in saw
    };
    // The offset for dc is a quarter of full scale: 524272 / 4 = 131068.
    const Case cases[] = {
        {"gain", 2, 0.5, 0, 1},
        {"gain", 1, 0.5, 0, 1}, // the channel on both inputs, output 0 kept
        {"mono", 2, 0.5, 0, 2}, // one instance per channel
        {"mono", 1, 0.5, 0, 1},
        {"main_only", 2, 0.5, 0, 1},
        {"dc", 2, 0.5, 131068, 1}, // 0.25 of full scale
    };
    for (const Case& c : cases) {
        // The cases share one log file, so without this the instance counts would add up from case
        // to case.
        log.Clear();
        const std::vector<int32_t> in = Noise(20000, c.channels, 7, 16000);
        std::vector<int32_t> out;
        ASSERT_EQ(Apply(c.variant, in, c.channels, out), LProcessResult::kDone) << c.variant;
        EXPECT_LE(MaxDifference(out, Scaled(in, c.gain, c.offset)), 16)
            << c.variant << " on " << int(c.channels) << " channels: within 1 LSB";
        // Opcode 0 opens an instance and opcode 1 closes it; "entry" is the library's entry point
        // being called. For mono on a stereo file all three counts are 2.
        EXPECT_EQ(log.Count("dispatch 0 0 0"), c.opens) << c.variant;
        EXPECT_EQ(log.Count("dispatch 1 0 0"), log.Count("entry")) << "every instance closed";
    }
}

TEST_F(VSTHostTest, EveryBlockIsAnnouncedWithItsOwnSize) {
    const std::vector<int32_t> all = Noise(20000, 2);
    for (const int32_t frames : {1, 8192, 8193, 20000}) {
        log.Clear();
        {
            // The inner scope destroys the source before the log is read, because the last two
            // expected lines are written when the instance shuts down.
            LCutListAudio document =
                MakeDocument(std::vector<int32_t>(all.begin(), all.begin() + frames * 2), 44100, 2);
            LSRCVSTPlugin source(document.OpenSource(), TestVST("gain"), {});
            ASSERT_TRUE(source.IsOk());
            std::vector<int32_t> buffer(size_t{kBlockFrames} * 2);
            // The last read asks just for what is left. With blocks of 8192 frames, 20000 frames
            // are read as 8192, 8192 and 3616.
            for (int32_t done = 0; done < frames; done += kBlockFrames)
                source.Read(buffer.data(), std::min(kBlockFrames, frames - done));
        }
        // In VST 2 opcode 12 switches processing off (0) or on (1) and opcode 10 sets the sample
        // rate, which is done while processing is off.
        std::vector<std::string> expected = {"entry", "dispatch 0 0 0", "dispatch 12 0 0",
                                             "dispatch 10 0 0", "dispatch 12 0 1"};
        for (int32_t done = 0; done < frames; done += kBlockFrames) {
            const int32_t n = std::min(kBlockFrames, frames - done);
            // Opcode 11 sets the block size. The plug-in is switched off around it and on again
            // before the block, even where the size has not changed.
            for (const std::string& line :
                 {std::string("dispatch 12 0 0"), "dispatch 11 0 " + std::to_string(n),
                  std::string("dispatch 12 0 1"), "process " + std::to_string(n)})
                expected.push_back(line);
        }
        expected.push_back("dispatch 12 0 0");
        expected.push_back("dispatch 1 0 0");
        EXPECT_EQ(log.Lines(), expected) << frames << " frames";
    }
}

TEST_F(VSTHostTest, PlugInsThatCannotRunAreRefusedBeforeAnyChange) {
    struct Case {
        std::string variant;
        uint8_t channels;
        std::string reason; // a part of the message
    };
    // The sidechain variant appears twice because the reason depends on the file: a stereo file
    // gets the message with the plug-in's counts, a mono file another one.
    const Case cases[] = {
        {"no_replace", 2, "cannot process audio in place"},
        {"sidechain", 2, "4 audio inputs and 2 audio outputs"},
        {"sidechain", 1, "cannot process a mono file"},
        {"wrong_magic", 2, "no VST plug-in"},
        {"huge_parameters", 2, "impossible counts"},
        {"negative_inputs", 1, "impossible counts"},
        {"missing", 2, "does not load"},
    };
    for (const Case& c : cases) {
        log.Clear();
        const std::vector<int32_t> in = Noise(1000, c.channels);
        std::vector<int32_t> out;
        LHeadlessProgress quiet("Applying VST Effect");
        LCutListAudio document = MakeDocument(in, 44100, c.channels);
        ProcessApplyVSTEffect record{&document, TestVST(c.variant)};
        EXPECT_EQ(RunProcess(quiet, record), LProcessResult::kFailed) << c.variant;
        EXPECT_EQ(ReadDocument(document), in) << c.variant << ": the copy is as it was";
        ASSERT_EQ(quiet.Errors().size(), 1u) << c.variant;
        // Searching backwards from position 0 can match just at the start, which makes this a test
        // of the prefix.
        EXPECT_EQ(quiet.Errors()[0].rfind("Applying VST effect FAILED.", 0), 0u);
        EXPECT_NE(quiet.Errors()[0].find(c.reason), std::string::npos) << quiet.Errors()[0];
        // The file has 1000 frames, so a single block of that size is what a pass that went ahead
        // would have logged.
        EXPECT_EQ(log.Count("process 1000"), 0u) << c.variant << " was never asked to process";
        // For wrong_magic the entry point ran but gave no valid record, so there is no instance to
        // close. For missing both counts are 0.
        EXPECT_EQ(log.Count("dispatch 1 0 0"), c.variant == "wrong_magic" ? 0u : log.Count("entry"))
            << c.variant << ": a record with the magic is closed again";
    }
}

TEST_F(VSTHostTest, NaNGivesZeroAndHugeValuesAreHeldBeforeScaling) {
    // Full scale is 524272, and 524272 x 4096 = 2147418112: values beyond 4096 times full scale,
    // infinity included, are held there, which keeps the product below the 32-bit limit of
    // 2147483647.
    const struct {
        float in;
        LSample out;
    } values[] = {{1.0f, 524272},        {-1.0f, -524272},    {0.5f, 262136},
                  {std::nanf(""), 0},    {1e30f, 2147418112}, {-1e30f, -2147418112},
                  {INFINITY, 2147418112}};
    for (const auto& v : values)
        EXPECT_EQ(PluginSampleOut(v.in), v.out) << v.in;
    EXPECT_EQ(PluginSampleOut(PluginSampleIn(FullScale)), FullScale);
    // The way through float lands slightly inside -16, and dropping the fraction then gives -15.
    EXPECT_EQ(PluginSampleOut(PluginSampleIn(-16)), -15) << "truncated toward zero";

    LCutListAudio document = MakeDocument(Noise(300, 1), 44100, 1);
    LSRCVSTPlugin source(document.OpenSource(), TestVST("nan"), {});
    std::vector<int32_t> out(300);
    source.Read(out.data(), 300);
    // The nan variant's output repeats every three samples: a NaN that must become 0, then a huge
    // value that must be held. The third is not checked.
    for (size_t i = 0; i < out.size(); i += 3) {
        EXPECT_EQ(out[i], 0) << i;
        EXPECT_EQ(out[i + 1], 2147418112) << i + 1;
    }
}

TEST_F(VSTHostTest, ReportedLatencyIsTakenOut) {
    const std::vector<int32_t> in = Noise(20000, 2, 3, 16000);
    // The sizes lie around the 64 frames the scan reads as this variant's latency. In a file of 1
    // or 63 frames the whole result comes out after the input has ended, so the host has to keep
    // feeding the plug-in past the end.
    for (const int32_t frames : {1, 63, 64, 65, 8192, 20000}) {
        const std::vector<int32_t> part(in.begin(), in.begin() + frames * 2);
        std::vector<int32_t> out;
        ASSERT_EQ(Apply("latency", part, 2, out), LProcessResult::kDone);
        EXPECT_LE(MaxDifference(out, Scaled(part, 0.5)), 16) << frames << " frames, aligned";
    }
}

TEST_F(VSTHostTest, TheConfigurationsValuesReachEveryInstanceOfTheRun) {
    LScriptedUserInterface ui;
    for (const std::string variant : {"gain", "chunk"}) {
        ui.AnswerDialogWith(LDialogId::VSTEditor, [](LDialogValues& values) {
            LVSTEditorForm& form = *std::get<LVSTEditorValues>(values).form;
            EXPECT_FALSE(form.HasEditor());
            EXPECT_EQ(form.Rows().size(), 1u);
            EXPECT_EQ(form.Rows()[0].name, "Gain");
            EXPECT_EQ(LVSTEditorForm::ValueText(form.Rows()[0].value), "0.500000");
            form.SetRowText(0, "0.25");
            return true;
        });
        // The dialog works on an instance that is gone before the pass begins; the 0.25 has to be
        // kept and given to the new one.
        LVSTEditorForm::DisplayEditor(ui, TestVST(variant));
        // Drops the calls of the configuration, so the chunk counted below is the one given to the
        // processing instance.
        log.Clear();
        const std::vector<int32_t> in = Noise(5000, 2, 5, 16000);
        std::vector<int32_t> out;
        ASSERT_EQ(Apply(variant, in, 2, out), LProcessResult::kDone);
        EXPECT_LE(MaxDifference(out, Scaled(in, 0.25)), 16) << variant;
        // Opcode 24 hands over a chunk and its last number is the length: "0.250000" is 8 bytes.
        // The gain variant has no chunk and must not get the call.
        EXPECT_EQ(log.Count("dispatch 24 0 8"), variant == "chunk" ? 1u : 0u)
            << "a plug-in with chunks gets its chunk (\"0.250000\")";
    }
    EXPECT_TRUE(ui.ScriptUsed());
}

TEST_F(VSTHostTest, TheEditorIsClosedBeforeItsWindowGoes) {
    LScriptedUserInterface ui;
    ui.AnswerDialogWith(LDialogId::VSTEditor, [](LDialogValues& values) {
        LVSTEditorForm& form = *std::get<LVSTEditorValues>(values).form;
        EXPECT_TRUE(form.HasEditor());
        // A plug-in with an editor of its own gets no generic parameter rows.
        EXPECT_TRUE(form.Rows().empty());
        int width = 0, height = 0;
        form.EditorSize(width, height);
        EXPECT_EQ(width, 200);
        EXPECT_EQ(height, 120);
        // Without a display the plug-in draws nothing, but it sees every call.
        EXPECT_TRUE(form.OpenEditor(0));
        form.IdleEditor();
        form.IdleEditor();
        return false; // the close box
    });
    LVSTEditorForm::DisplayEditor(ui, TestVST("editor"));
    // Opcode 19 is the editor's idle call, once for each IdleEditor above.
    EXPECT_EQ(log.Count("dispatch 19 0 0"), 2u);
    const std::vector<std::string> lines = log.Lines();
    const auto close = std::find(lines.begin(), lines.end(), "dispatch 15 0 0");
    ASSERT_NE(close, lines.end());
    // Opcode 15 closes the editor and opcode 1 the instance. The editor belongs to the instance,
    // so it has to go first, even when the dialog is left by its close box.
    EXPECT_LT(close, std::find(lines.begin(), lines.end(), "dispatch 1 0 0"));
    EXPECT_TRUE(ui.ScriptUsed());
}

} // namespace
} // namespace sonetto::test
