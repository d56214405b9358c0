// The scan in child processes: the reply, the outcome of every variant of the tests' own VST
// plug-in, the blacklist and the cache; and the LV2 list with its disabled and skipped entries.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <map>

#include "LPluginTestSupport.h"
#include "controller/LUserInterface.h"
#include "plugins/LPluginForms.h"
#include "plugins/LPluginScan.h"
#include "process/LHeadlessProgress.h"
#include "support/LScriptedUserInterface.h"
#include "support/LTempSettings.h"

namespace sonetto::test {
namespace {

using S = LPluginScanStatus;

// Checks how plug-ins are examined in child processes and what the dialogs make of the answers. A
// child's findings travel as a small text reply; RunProcess on a scan turns its targets into
// outcomes in the same order, filing answers in a cache and failures on a blacklist, and both are
// consulted before a child is started again. The VST and LV2 forms build their entries and notes
// from such scans when they open. The scan program's path must be in the settings beforehand.
TEST(PluginScanReply, ReadsBackWhatItWritesAndRefusesAnythingElse) {
    LPluginScanResult result;
    result.accepted = true;
    // Longer than the limit and ending in a newline, which would break a format of one key per
    // line; the writer has to cut the one and drop the other.
    result.name = std::string(600, 'x') + "\n";
    result.inputs = 2;
    result.outputs = 2;
    result.parameters = 35;
    result.flags = 49;
    result.latency = 64;
    const std::string text = WriteScanReply(result);
    const auto back = ParseScanReply(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, std::string(kMaxScanTextBytes, 'x')) << "cut, without the newline";
    EXPECT_EQ(back->latency, 64);
    // The name is the one field that may differ after the round trip. With the cut name put back,
    // the comparison covers the remaining fields.
    result.name = back->name;
    EXPECT_EQ(*back, result);

    const std::string head = "sonetto-plugin-scan 1\n";
    // Each text departs from a well-formed reply in one way, so that a parser that stops checking
    // one rule fails on one entry here.
    const std::vector<std::string> bads = {
        std::string(),
        head + "accepted 1\n",                             // no end
        head + "end\n",                                    // no accepted
        "sonetto-plugin-scan 2\naccepted 1\nend\n",        // another version
        head + "accepted 1\naccepted 1\nend\n",            // a key twice
        head + "accepted 2\nend\n",                        // not a flag
        head + "accepted 1\ninputs 65\nend\n",             // out of range
        head + "accepted 1\ninputs -1\nend\n",             //
        head + "accepted 1\nparameters 2147483647\nend\n", //
        head + "accepted 1\ninputs 2x\nend\n",             // not a number
        head + "accepted 1\ncolour red\nend\n",            // unknown key
        head + "accepted 1\nname a\tb\nend\n",             // a control character
        head + "accepted 1\nend\ntrailing\n",              // text after the end
        head + "accepted 1\nname " + std::string(512, 'n') + "\nend\n",
        head + "accepted 1\n" + std::string(70000, ' ') + "\nend\n",
    };
    // The message shows at most 80 characters, because one of these texts is over 70000 long.
    for (const std::string& bad : bads)
        EXPECT_FALSE(ParseScanReply(bad)) << bad.substr(0, 80);
}

class PluginScanTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so the path is written into the temporary
    // settings and not into the user's.
    PluginScanTest() { UseTestScanProgram(); }
    LTempSettings settings;
};

// Every variant of the tests' VST plug-in through the children: what is listed, rejected (no
// plug-in) or put on the blacklist (it crashed, hung or answered badly).
TEST_F(PluginScanTest, EveryVariantHasItsOutcomeAndFailuresStayBlacklisted) {
    struct Case {
        std::string variant;
        S status;
        std::string failure;
    };
    // The order matters: checks further down pick outcomes by position (0 gain, 1 mono, 4 latency,
    // 5 crash_entry, 8 long_name), so a new variant belongs at the end. Being listed does not mean
    // a plug-in can process a file: no_replace and sidechain are listed here, yet the VST host
    // refuses them.
    const std::vector<Case> cases = {
        {"gain", S::kListed, ""},
        {"mono", S::kListed, ""},
        {"main_only", S::kListed, ""},
        {"dc", S::kListed, ""},
        {"latency", S::kListed, ""},
        {"crash_entry", S::kFailed, "crashed"},
        // Listed because the scan closes the instance before unloading its library.
        {"crash_unload_open", S::kListed, ""},
        {"hang", S::kFailed, "hung"},
        {"long_name", S::kListed, ""},
        {"huge_parameters", S::kRejected, ""},
        {"negative_inputs", S::kRejected, ""},
        {"sidechain", S::kListed, ""},
        {"wrong_magic", S::kRejected, ""},
        {"no_replace", S::kListed, ""},
        {"nan", S::kListed, ""},
        {"chunk", S::kListed, ""},
        {"editor", S::kListed, ""},
    };
    std::vector<std::string> variants;
    for (const Case& c : cases)
        variants.push_back(c.variant);
    LVSTFolder folder(variants);
    LTempDir cache;
    LPluginScan scan;
    for (const std::string& variant : variants)
        scan.targets.push_back(LPluginTarget::VST(folder.Path(variant)));
    scan.timeoutMs = 5000; // only the hanging variant takes it
    // A cache file in a folder of its own starts out absent, so the first pass cannot answer from
    // an earlier run.
    scan.cacheFile = cache.File("scan.cache");
    LHeadlessProgress progress("scan");
    // The pass as a whole is done even though single plug-ins crashed or hung; their trouble shows
    // in their outcomes.
    ASSERT_EQ(RunProcess(progress, scan), LProcessResult::kDone);
    ASSERT_EQ(scan.outcomes.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const LPluginScanOutcome& outcome = scan.outcomes[i];
        EXPECT_EQ(outcome.status, cases[i].status) << cases[i].variant;
        EXPECT_EQ(outcome.failure, cases[i].failure) << cases[i].variant;
        // A rejected file gave a proper answer and stays off the blacklist; a crash or a hang puts
        // it there.
        EXPECT_EQ(IsPluginBlacklisted(scan.targets[i]), cases[i].status == S::kFailed)
            << cases[i].variant;
    }
    EXPECT_EQ(scan.outcomes[0].result.name, "Sonetto Test Gain");
    EXPECT_EQ(scan.outcomes[0].result.inputs, 2);
    EXPECT_EQ(scan.outcomes[1].result.inputs, 1);
    EXPECT_EQ(scan.outcomes[4].result.latency, 64);
    EXPECT_EQ(scan.outcomes[8].result.name, std::string(511, 'N')) << "cut at 511 characters";

    // Again: every answer from the cache or the blacklist, so no child is needed at all.
    LPluginScan again = scan;
    // The copy keeps the targets and the cache file. With a program that does not exist, a pass
    // that needed a child would fail, as the changed file shows below.
    again.program = "/nonexistent/sonetto-plugin-scan";
    ASSERT_EQ(RunProcess(progress, again), LProcessResult::kDone);
    for (size_t i = 0; i < cases.size(); ++i) {
        // For example, crash_entry goes from kFailed to kBlacklisted and is not marked as cached,
        // while wrong_magic stays kRejected and comes from the cache.
        const S expected = cases[i].status == S::kFailed ? S::kBlacklisted : cases[i].status;
        EXPECT_EQ(again.outcomes[i].status, expected) << cases[i].variant;
        EXPECT_EQ(again.outcomes[i].fromCache, expected != S::kBlacklisted) << cases[i].variant;
        EXPECT_EQ(again.outcomes[i].result, scan.outcomes[i].result) << cases[i].variant;
    }

    // A file that changed is scanned again, blacklisted or not.
    LPluginScan changed;
    changed.targets = {scan.targets[5]}; // crash_entry, blacklisted
    changed.cacheFile = scan.cacheFile;
    changed.program = "/nonexistent/sonetto-plugin-scan";
    // The first time is the access time, set to now, and the second the modification time, set to
    // 1000 seconds after the epoch. The file's bytes stay the same, so the new time alone must end
    // the blacklisting.
    const timespec times[2] = {{0, UTIME_NOW}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, changed.targets[0].path.c_str(), times, 0), 0);
    EXPECT_FALSE(IsPluginBlacklisted(changed.targets[0]));
    EXPECT_EQ(RunProcess(progress, changed), LProcessResult::kFailed)
        << "a changed file needs a child, and the program is missing";
}

TEST_F(PluginScanTest, TheVSTFormListsTheFolderWithNotesForWhatFailed) {
    LVSTFolder folder({"gain", "crash_entry", "wrong_magic", "long_name"});
    ASSERT_TRUE(SettingsWriteText("Settings", "VSTFolder", folder.Folder()));
    LScriptedUserInterface ui;
    LVSTPluginForm form(ui);
    form.Open();
    EXPECT_EQ(form.Folder(), folder.Folder());
    ASSERT_EQ(form.Entries().size(), 2u) << "the crashing and the wrong-magic files are not listed";
    EXPECT_EQ(form.Entries()[0].name, "Sonetto Test Gain");
    EXPECT_EQ(form.Entries()[0].path, folder.Path("gain"));
    EXPECT_EQ(form.Entries()[1].path, folder.Path("long_name"));
    EXPECT_EQ(form.Selected(), 0);
    // The wrong-magic file is left out without a note; the crash is the one worth telling the user
    // about.
    ASSERT_EQ(form.Notes().size(), 1u);
    EXPECT_EQ(form.Notes()[0], "crash_entry.so: skipped, it crashed in its test run.");
    EXPECT_EQ(ui.progressTitles, std::vector<std::string>{"Scanning Plug-ins"});

    // An empty folder (and one ending in "/") lists nothing; OK then keeps the dialog open.
    LTempDir empty;
    form.SetFolder(empty.Path() + "/");
    EXPECT_TRUE(form.Entries().empty());
    EXPECT_FALSE(form.CanConfigure());
    EXPECT_FALSE(form.Ok());
    form.SetFolder(folder.Folder() + "/");
    ASSERT_EQ(form.Entries().size(), 2u);
    EXPECT_EQ(form.Entries()[0].path, folder.Path("gain")) << "no doubled slash";
    // The wording differs from the first listing because this time the answer comes from the
    // blacklist and not from a fresh crash.
    EXPECT_EQ(form.Notes()[0], "crash_entry.so: skipped, it failed its test run before.");
    EXPECT_TRUE(form.Ok());
    EXPECT_EQ(SettingsReadText("Settings", "VSTFolder", ""), folder.Folder() + "/");
}

TEST_F(PluginScanTest, AnEmptyVSTFolderStartsAtTheFirstExistingDefault) {
    LTempDir vstPath;
    const char* old = std::getenv("VST_PATH");
    // The value is copied before setenv runs, since the pointer from getenv may not survive a
    // change of the environment. Afterwards the pointer serves just to tell an unset variable from
    // an empty one.
    const std::string saved = old ? old : "";
    ::setenv("VST_PATH", ("/nonexistent:" + vstPath.Path()).c_str(), 1);
    EXPECT_EQ(DefaultVSTFolder(), vstPath.Path());
    ::setenv("VST_PATH", "/nonexistent", 1);
    // What is chosen instead depends on the machine, so the test asks just that the missing folder
    // is not returned.
    EXPECT_NE(DefaultVSTFolder(), "/nonexistent");
    if (old)
        ::setenv("VST_PATH", saved.c_str(), 1);
    else
        ::unsetenv("VST_PATH");
}

TEST_F(PluginScanTest, TheLV2ListDisablesWhatCannotRunAndSkipsWhatCrashed) {
    LScriptedUserInterface ui;
    LLV2PluginForm form(ui);
    form.Open();
    std::map<std::string, LLV2PluginForm::Entry> entries;
    for (const auto& entry : form.Entries())
        entries[entry.uri] = entry;
    for (const char* uri : {"urn:sonetto:test:gain", "urn:sonetto:test:dc",
                            "urn:sonetto:test:latency", "urn:sonetto:test:atom"}) {
        // Presence is asserted first, because operator[] on a map would add a blank entry for an
        // unknown URI.
        ASSERT_TRUE(entries.count(uri)) << uri;
        EXPECT_TRUE(entries[uri].enabled) << uri << ": " << entries[uri].reason;
    }
    ASSERT_TRUE(entries.count("urn:sonetto:test:needs"));
    EXPECT_FALSE(entries["urn:sonetto:test:needs"].enabled);
    EXPECT_NE(entries["urn:sonetto:test:needs"].reason.find("worker#schedule"), std::string::npos);
    EXPECT_FALSE(entries.count("urn:sonetto:test:crash")) << "it crashed in its test run";
    EXPECT_EQ(form.Notes(),
              std::vector<std::string>{"Sonetto Test Crash: skipped, it crashed in its test run."});
    // An LV2 target is named by its library and its URI together, where a VST target needs its
    // path alone.
    EXPECT_TRUE(IsPluginBlacklisted(LPluginTarget::LV2(
        LLV2World::Get().Find("urn:sonetto:test:crash")->binary, "urn:sonetto:test:crash")));
    EXPECT_TRUE(form.CanConfigure()) << "the first enabled entry is selected";
    EXPECT_EQ(form.Entries()[size_t(form.Selected())].name, "Sonetto Test Atom");
    // A disabled entry cannot be chosen.
    for (size_t i = 0; i < form.Entries().size(); ++i)
        if (!form.Entries()[i].enabled)
            form.Select(int(i));
    // The loop tried to select a disabled entry, and the needs plug-in guarantees there is one. OK
    // must then refuse.
    EXPECT_FALSE(form.Ok());
}

} // namespace
} // namespace sonetto::test
