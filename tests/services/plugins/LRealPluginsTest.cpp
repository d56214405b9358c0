// The Debian packages' plug-ins through both hosts: LSP's compressor as VST and LV2 alike, LSP's
// equalizer against lv2apply, x42's equalizer (atom ports), swh's mono amplifier on a stereo file,
// x42's delay with its latency taken out, a Calf equalizer, and the LSP VST folder's listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "LPluginTestSupport.h"
#include "plugins/LPluginEffects.h"
#include "plugins/LPluginForms.h"
#include "process/LHeadlessProgress.h"
#include "support/LCutTankFolder.h"
#include "support/LOracle.h"
#include "support/LScriptedUserInterface.h"
#include "support/LTempSettings.h"
#include "support/LWavBuilder.h"

namespace sonetto::test {
namespace {

// Sends noise through plug-ins installed on the system and checks the sound they give back, which
// makes the results depend on the installed packages. Apply fills a local document into a VST or
// LV2 record, runs it and returns the samples; LV2 first sets the control values for the URI and
// then goes through Apply. MaxError measures the result against a scaled input, and one test
// measures it against a second host as well.
constexpr const char* kLspVst = "/usr/lib/vst/lsp-plugins";
// Ends in a slash, unlike the folder above, so a plug-in's name is appended to it directly.
constexpr const char* kLspLv2 = "http://lsp-plug.in/plugins/lv2/";

class RealPluginsTest : public ::testing::Test {
protected:
    template <class Record>
    std::vector<int32_t> Apply(Record record, const std::vector<int32_t>& in, uint8_t channels) {
        LCutListAudio document = MakeDocument(in, 44100, channels);
        // The record arrives without a document and is a copy, so pointing it at this local one
        // leaves nothing dangling in the caller.
        record.document = &document;
        LHeadlessProgress progress("Applying");
        EXPECT_EQ(RunProcess(progress, record), LProcessResult::kDone)
            << (progress.Errors().empty() ? std::string() : progress.Errors()[0]);
        return ReadDocument(document);
    }
    std::vector<int32_t> LV2(const std::string& uri, const std::vector<int32_t>& in,
                             uint8_t channels, const LLV2Controls& controls = {}) {
        // Set even when the controls are empty, which clears values an earlier pass in this
        // program kept for the same URI.
        SetLV2RunControls(uri, controls);
        return Apply(ProcessApplyLV2Effect{nullptr, uri}, in, channels);
    }
    // The largest difference of out from in x gain over the frames from `from` on.
    static double MaxError(const std::vector<int32_t>& out, const std::vector<int32_t>& in,
                           double gain, size_t from = 0) {
        // Larger than the limits used below, so a result of the wrong length fails them.
        if (out.size() != in.size())
            return 1e30;
        double most = 0;
        // The start is an index into the interleaved samples: a stereo caller that wants to skip
        // 44100 frames passes 2 x 44100.
        for (size_t i = from; i < in.size(); ++i)
            most = std::max(most, std::abs(out[i] - in[i] * gain));
        return most;
    }

    LCutTankFolder tank;
    LTempSettings settings;
};

TEST_F(RealPluginsTest, LspCompressorIsTheSameThroughBothHosts) {
    const std::vector<int32_t> in = Noise(441000, 2, 21);
    const std::vector<int32_t> vst = Apply(
        ProcessApplyVSTEffect{nullptr, std::string(kLspVst) + "/compressor-stereo.so"}, in, 2);
    const std::vector<int32_t> lv2 = LV2(std::string(kLspLv2) + "compressor_stereo", in, 2);
    ASSERT_EQ(vst.size(), in.size());
    EXPECT_EQ(vst, lv2) << "bit-identical";
    // Two hosts that both passed the input through would also agree, so the output must differ
    // from it.
    EXPECT_GT(MaxError(vst, in, 1.0), 0.0) << "the compressor works";
}

TEST_F(RealPluginsTest, LspEqualizerHalvesAndMatchesLv2apply) {
    SONETTO_REQUIRE_PROGRAM("lv2apply");
    const std::string uri = std::string(kLspLv2) + "para_equalizer_x16_stereo";
    const std::vector<int32_t> in = Noise(88200, 2, 5);
    const std::vector<int32_t> ours = LV2(uri, in, 2, {{LV2Port(uri, "g_out"), 0.5f}});
    EXPECT_LE(MaxError(ours, in, 0.5), 16.0) << "half, within 1 LSB";

    LTempDir files;
    std::vector<int16_t> pcm;
    // Exact, because Noise makes multiples of 16; lv2apply therefore gets the same signal as our
    // host.
    for (int32_t s : in)
        pcm.push_back(static_cast<int16_t>(s / 16));
    WriteFileBytes(files.File("in.wav"),
                   LWavBuilder().Fmt(1, 2, 44100, 16).Data(Le16Bytes(pcm)).Build());
    ASSERT_EQ(RunProgram({"lv2apply", "-i", files.File("in.wav"), "-o", files.File("out.wav"), "-c",
                          "g_out", "0.5", uri}),
              0);
    const std::vector<int32_t> peer = SoxDecode32(files.File("out.wav"));
    ASSERT_EQ(peer.size(), ours.size());
    double most = 0;
    // Both sides are brought to 16-bit steps: a sample of 16000 is 256000 in the internal scale (/
    // 16) and 1048576000 in 32 bits (/ 65536).
    for (size_t i = 0; i < ours.size(); ++i)
        most = std::max(most, std::abs(ours[i] / 16.0 - peer[i] / 65536.0));
    EXPECT_LE(most, 1.0) << "within 1 LSB of lv2apply";
}

TEST_F(RealPluginsTest, X42EqualizerWithAtomPortsHalvesAfterItsFirstSecond) {
    const std::string uri = "http://gareus.org/oss/lv2/fil4#stereo";
    const std::vector<int32_t> in = Noise(132300, 2, 6, 16000);
    // The port takes decibels: 10^(-6.0206 / 20) is 0.5.
    const std::vector<int32_t> out = LV2(uri, in, 2, {{LV2Port(uri, "gain"), -6.0206f}});
    // The first of three seconds is skipped. The limit is relative to full scale: 5e-6 x 524272 is
    // about 2.6, a sixth of a 16-bit step.
    EXPECT_LE(MaxError(out, in, 0.5, 2 * 44100) / FullScale, 5e-6);
}

TEST_F(RealPluginsTest, SwhMonoAmplifierRunsOncePerChannelOfAStereoFile) {
    const std::string uri = "http://plugin.org.uk/swh-plugins/amp";
    const std::vector<int32_t> in = Noise(20000, 2, 8);
    const std::vector<int32_t> out = LV2(uri, in, 2, {{LV2Port(uri, "gain"), -6.0206f}});
    // Checked from the first sample and over both channels, so a channel left unprocessed would
    // show as a large error.
    EXPECT_LE(MaxError(out, in, 0.5) / FullScale, 5e-6);
}

TEST_F(RealPluginsTest, X42NodelayIsExactAfterItsFirstBlockWithItsLatencyTakenOut) {
    const std::string uri = "http://gareus.org/oss/lv2/nodelay";
    const std::vector<int32_t> in = Noise(30000, 1, 9);
    const std::vector<int32_t> out = LV2(uri, in, 1, {{LV2Port(uri, "delay"), 1000.0f}});
    // With the 1000 samples of delay still in the output, noise would not line up with itself and
    // the error would be huge.
    EXPECT_LE(MaxError(out, in, 1.0, 8192), 1.0) << "exact to 16 bits";
}

TEST_F(RealPluginsTest, ACalfEqualizerRuns) {
    const std::vector<int32_t> in = Noise(20000, 2, 10);
    const std::vector<int32_t> out =
        LV2("http://calf.sourceforge.net/plugins/Equalizer5Band", in, 2);
    EXPECT_EQ(out.size(), in.size());
}

// All but the core library and the 48-channel multisampler with direct outputs, whose 98 outputs
// are beyond the 64 a plug-in may have here.
TEST_F(RealPluginsTest, TheLspVstFolderListsEveryPlugInButTwo) {
    UseTestScanProgram();
    ASSERT_TRUE(SettingsWriteText("Settings", "VSTFolder", kLspVst));
    LScriptedUserInterface ui;
    LVSTPluginForm form(ui);
    form.Open();
    // The count belongs to the installed package; a package with more or fewer plug-ins needs
    // another number here.
    EXPECT_EQ(form.Entries().size(), 133u);
    EXPECT_TRUE(form.Notes().empty());
    for (const auto& entry : form.Entries()) {
        EXPECT_EQ(entry.path.find("lsp-plugins-vst2"), std::string::npos);
        EXPECT_EQ(entry.path.find("multisampler-x48-do"), std::string::npos);
    }
}

} // namespace
} // namespace sonetto::test
