// File associations in temporary XDG folders, checked with the desktop's own tools: xdg-mime and
// gio read the defaults back, desktop-file-validate checks the entry, gio launch starts it on a
// file, and the other program comes back on restore.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/LSettings.h"
#include "shell/LDesktopAssociations.h"
#include "shell/LMimeAppsList.h"
#include "support/LTempSettings.h"

namespace sonetto {
namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Output(const std::vector<std::string>& argv) {
    std::string out;
    test::RunProgram(argv, &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

class LDesktopAssociationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        applications = settings.DataHome() + "/applications";
        std::filesystem::create_directories(applications);
        std::filesystem::create_directories(settings.ConfigHome());
        std::ofstream(applications + "/otherplayer.desktop")
            << "[Desktop Entry]\nType=Application\nName=Other Player\nExec=true %f\n"
               "MimeType=audio/x-wav;audio/mpeg;\n";
        std::ofstream(LDesktopAssociations::MimeAppsPath())
            << "# the user's own notes\n[Default Applications]\naudio/x-wav=otherplayer.desktop;\n"
               "text/plain=editor.desktop;\n\n[Other Section]\nfoo = bar\n";
        // A program in a folder with blanks and a quote, which records what it is started with.
        const std::string folder = dir.File("my programs");
        std::filesystem::create_directories(folder);
        program = folder + "/sonetto's editor";
        std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                               << record << ".tmp\"\nmv \"" << record << ".tmp\" \"" << record
                               << "\"\n";
        chmod(program.c_str(), 0755);
        // xdg-mime takes an entry's program for its first blank-separated word, so it checks the
        // defaults only for a program path without blanks.
        plainProgram = dir.File("sonetto-editor");
        std::filesystem::create_symlink(program, plainProgram);
    }
    std::string Default(const std::string& type) {
        return Output({"xdg-mime", "query", "default", type});
    }

    test::LTempSettings settings;
    test::LTempDir dir;
    std::string applications;
    std::string program;
    std::string plainProgram;
    std::string record = dir.File("started.txt");
};

TEST_F(LDesktopAssociationsTest, RegisterAndRestoreAsTheDesktopSeesIt) {
    ASSERT_EQ(Default("audio/x-wav"), "otherplayer.desktop");
    ASSERT_TRUE(LDesktopAssociations::Register(".WAV", "Wave Sound", plainProgram));
    EXPECT_EQ(Default("audio/x-wav"), "sonetto.desktop");
    // "Default application for “audio/x-wav”: sonetto.desktop" (the quotes follow the locale).
    const std::string gio = Output({"gio", "mime", "audio/x-wav"});
    const std::string first = gio.substr(0, gio.find('\n'));
    EXPECT_EQ(first.rfind("Default application for ", 0), 0u) << gio;
    EXPECT_EQ(first.substr(first.size() - std::min<size_t>(first.size(), 17)), ": sonetto.desktop")
        << gio;
    EXPECT_TRUE(LDesktopAssociations::IsRegistered(".wav", plainProgram));
    // The program moves to a folder with blanks: registering again points the entry there and
    // keeps the first backup, so restoring brings the other program back.
    ASSERT_TRUE(LDesktopAssociations::Register(".wav", "Wave Sound", program));
    EXPECT_EQ(test::RunProgram({"desktop-file-validate", LDesktopAssociations::DesktopEntryPath()}),
              0)
        << ReadText(LDesktopAssociations::DesktopEntryPath());
    EXPECT_TRUE(LDesktopAssociations::IsRegistered(".wav", program));
    EXPECT_FALSE(LDesktopAssociations::IsRegistered(".wav", plainProgram));
    EXPECT_EQ(SettingsReadKeyText("FileTypesBackup", "audio/x-wav", "-"), "otherplayer.desktop;");

    // The entry starts the program on a file whose name has blanks and a quote, intact.
    const std::string song = dir.File("my song's take 1.wav");
    std::ofstream(song) << "RIFF";
    ASSERT_EQ(test::RunProgram({"gio", "launch", LDesktopAssociations::DesktopEntryPath(), song}),
              0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // the launched program's end
    EXPECT_EQ(ReadText(record), song + "\n");

    ASSERT_TRUE(LDesktopAssociations::Restore(".wav"));
    EXPECT_EQ(Default("audio/x-wav"), "otherplayer.desktop");
    EXPECT_FALSE(LDesktopAssociations::IsRegistered(".wav", program));
    EXPECT_EQ(SettingsReadKeyText("FileTypesBackup", "audio/x-wav", "-"), "-");
    // Every line of the user's that Sonetto did not change is there as it was.
    const std::string list = ReadText(LDesktopAssociations::MimeAppsPath());
    for (const char* kept : {"# the user's own notes\n", "text/plain=editor.desktop;\n",
                             "\n[Other Section]\nfoo = bar\n"})
        EXPECT_NE(list.find(kept), std::string::npos) << kept << "\n" << list;
    // A type that had no default before has none again.
    ASSERT_TRUE(LDesktopAssociations::Register(".flac", "FLAC", program));
    EXPECT_EQ(Default("audio/flac"), "sonetto.desktop");
    ASSERT_TRUE(LDesktopAssociations::Restore(".flac"));
    LMimeAppsList after;
    after.Parse(ReadText(LDesktopAssociations::MimeAppsPath()));
    EXPECT_FALSE(after.Get(LMimeAppsList::kDefaults, "audio/flac"));
}

TEST_F(LDesktopAssociationsTest, SharedNonAudioOwnAndChangedTypes) {
    // .aif and .aiff are one type: registered together.
    ASSERT_TRUE(LDesktopAssociations::Register(".aif", "AIFF", program));
    EXPECT_TRUE(LDesktopAssociations::IsRegistered(".aiff", program));

    // .raw is also a camera's image type: Sonetto only joins "Open With".
    ASSERT_TRUE(LDesktopAssociations::Register(".raw", "Raw Audio", program));
    LMimeAppsList list;
    list.Parse(ReadText(LDesktopAssociations::MimeAppsPath()));
    const std::vector<std::string> rawTypes = LDesktopAssociations::TypesOf(".raw");
    ASSERT_FALSE(rawTypes.empty());
    EXPECT_FALSE(LDesktopAssociations::IsAudioType(rawTypes.front()));
    EXPECT_FALSE(list.Get(LMimeAppsList::kDefaults, rawTypes.front()));
    EXPECT_EQ(
        LMimeAppsList::SplitList(list.Get(LMimeAppsList::kAdded, rawTypes.front()).value_or("")),
        std::vector<std::string>{"sonetto.desktop"});
    EXPECT_TRUE(LDesktopAssociations::IsRegistered(".raw", program));

    // A default the user chose after Sonetto stays on restore.
    ASSERT_TRUE(LDesktopAssociations::Register(".mp3", "MP3", program));
    list.Parse(ReadText(LDesktopAssociations::MimeAppsPath()));
    list.Set(LMimeAppsList::kDefaults, "audio/mpeg", "otherplayer.desktop;");
    std::ofstream(LDesktopAssociations::MimeAppsPath()) << list.Serialize();
    ASSERT_TRUE(LDesktopAssociations::Restore(".mpga"));
    EXPECT_EQ(Default("audio/mpeg"), "otherplayer.desktop");

    // An extension the system does not know gets a type of Sonetto's own.
    EXPECT_EQ(LDesktopAssociations::TypesOf(".vox"),
              std::vector<std::string>{"audio/x-sonetto-vox"});
    ASSERT_TRUE(LDesktopAssociations::Register(".vox", "Dialogic <VOX>", program));
    const std::string package = ReadText(settings.DataHome() + "/mime/packages/sonetto-vox.xml");
    EXPECT_NE(package.find("<glob pattern=\"*.vox\"/>"), std::string::npos);
    EXPECT_NE(package.find("Dialogic &lt;VOX&gt;"), std::string::npos);
    EXPECT_EQ(Default("audio/x-sonetto-vox"), "sonetto.desktop");

    // The verb: listed under "Open With", and gone again.
    ASSERT_TRUE(LDesktopAssociations::AddContextVerb(".ogg", "Edit with Sonetto", program));
    list.Parse(ReadText(LDesktopAssociations::MimeAppsPath()));
    EXPECT_TRUE(list.Get(LMimeAppsList::kAdded, "audio/ogg"));
    ASSERT_TRUE(LDesktopAssociations::RemoveContextVerb(".ogg"));
    list.Parse(ReadText(LDesktopAssociations::MimeAppsPath()));
    EXPECT_FALSE(list.Get(LMimeAppsList::kAdded, "audio/ogg"));

    EXPECT_TRUE(LDesktopAssociations::TypesOf("wa v").empty());
    EXPECT_FALSE(LDesktopAssociations::Register(".wav", "Wave", "/bin/with\nnewline"));
}

// The options dialog's file types go through LDesktopFileAssociations: this program becomes the
// default of the type, the context action is listed, and restoring brings the other program back.
TEST_F(LDesktopAssociationsTest, TheOptionsDialogsInterfaceActsOnTheDesktopFiles) {
    LDesktopFileAssociations associations;
    LFileAssociations& page = associations;
    EXPECT_FALSE(page.IsRegistered(".wav"));
    ASSERT_TRUE(page.Register(".wav", "Sonetto Audio File"));
    EXPECT_TRUE(page.IsRegistered(".wav"));
    EXPECT_NE(ReadText(LDesktopAssociations::MimeAppsPath()).find("audio/x-wav=sonetto.desktop"),
              std::string::npos);
    ASSERT_TRUE(page.AddContextVerb(".wav", "Edit with Sonetto"));
    EXPECT_NE(ReadText(LDesktopAssociations::DesktopEntryPath()).find("Edit with Sonetto"),
              std::string::npos);
    EXPECT_TRUE(page.RemoveContextVerb(".wav", "Edit with Sonetto"));
    ASSERT_TRUE(page.Restore(".wav"));
    EXPECT_FALSE(page.IsRegistered(".wav"));
    EXPECT_EQ(Default("audio/x-wav"), "otherplayer.desktop");
}

TEST(LDesktopExecArgumentTest, QuotedAsTheDesktopEntryRulesSay) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/sonetto", "/usr/bin/sonetto"},
        {"/opt/my programs/sonetto", "\"/opt/my programs/sonetto\""},
        {"/opt/it's/sonetto", "\"/opt/it's/sonetto\""},
        {"/opt/a\"b", "\"/opt/a\\\\\"b\""},
        {"/opt/$HOME/x", "\"/opt/\\\\$HOME/x\""},
        {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
        {"/opt/50%/x", "/opt/50%%/x"},
        {"/opt/tab\there", ""},
    };
    for (const auto& [argument, written] : cases)
        EXPECT_EQ(LDesktopExecArgument(argument), written) << argument;
}

TEST(LMimeAppsListTest, UnchangedLinesStayExactly) {
    const std::string text = "# notes\n\n[Default Applications]\r\na=x.desktop;\n  b = y.desktop;\n"
                             "[Added Associations]\nc=z.desktop;\nno end";
    LMimeAppsList list;
    list.Parse(text);
    EXPECT_EQ(list.Serialize(), text);
    EXPECT_EQ(list.Get("Default Applications", "b").value_or(""), "y.desktop;");
    EXPECT_FALSE(list.Get("default applications", "a"));
    list.Set("Default Applications", "d", "new.desktop;");
    list.Set("Default Applications", "a", "sonetto.desktop;");
    list.Set("Removed Associations", "e", "old.desktop;");
    EXPECT_TRUE(list.Remove("Added Associations", "c"));
    EXPECT_EQ(list.Serialize(),
              "# notes\n\n[Default Applications]\r\na=sonetto.desktop;\n  b = y.desktop;\n"
              "d=new.desktop;\n[Added Associations]\nno end\n[Removed Associations]\n"
              "e=old.desktop;\n");
    EXPECT_EQ(LMimeAppsList::SplitList(" a.desktop; ;b.desktop"),
              (std::vector<std::string>{"a.desktop", "b.desktop"}));
}

} // namespace
} // namespace sonetto
