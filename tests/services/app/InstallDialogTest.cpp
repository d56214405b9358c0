/*
 * Checks how InstallDialog::GetLocalDataFolder picks a folder and creates it on disk. A folder
 * stored in the settings comes first; otherwise the name is appended to the shared data folder,
 * which is worked out from the data home at the time of the call. Names that could lead out of
 * that folder give an empty text.
 */
#include "app/InstallDialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/LFile.h"
#include "app/LSettingKeys.h"
#include "app/LSettings.h"
#include "support/LTempSettings.h"

namespace sonetto {
namespace {

TEST(InstallDialog, TheDefaultFolderFollowsTheDataHomeAndAStoredOneWins) {
    test::LTempSettings home;
    const std::string shared = home.DataHome() + "/Halvorn Sonics/Sonetto";
    EXPECT_EQ(LFile::GetSharedDataFolderApp(), shared);
    EXPECT_TRUE(std::filesystem::is_directory(shared));

    const std::string current = InstallDialog::GetLocalDataFolder("Current");
    EXPECT_EQ(current, shared + "/Current");
    EXPECT_TRUE(std::filesystem::is_directory(current));
    // A first run writes nothing into the settings.
    EXPECT_EQ(SettingsRead(keys::Folders::kCurrent), "");
    EXPECT_FALSE(std::filesystem::exists(SettingsFilePath()));

    // The default follows the data home when it changes.
    const std::string elsewhere = home.Root() + "/elsewhere";
    // The change takes effect in the middle of the process, so the default may not be remembered
    // from the first call.
    setenv("XDG_DATA_HOME", elsewhere.c_str(), 1);
    EXPECT_EQ(InstallDialog::GetLocalDataFolder("Current"),
              elsewhere + "/Halvorn Sonics/Sonetto/Current");

    // A folder the user stored wins, and is made again when it has been removed.
    const std::string chosen = home.Root() + "/chosen";
    ASSERT_TRUE(SettingsWrite(keys::Folders::kCurrent, chosen));
    // The lower-case name still finds the value stored under kCurrent, as setting names compare
    // without case.
    EXPECT_EQ(InstallDialog::GetLocalDataFolder("current"), chosen);
    EXPECT_TRUE(std::filesystem::is_directory(chosen));
    std::filesystem::remove_all(chosen);
    EXPECT_EQ(InstallDialog::GetLocalDataFolder("Current"), chosen);
    EXPECT_TRUE(std::filesystem::is_directory(chosen));
}

TEST(InstallDialog, RefusesNamesThatAreNotPlainFolderNames) {
    test::LTempSettings home;
    // Both kinds of slash are refused, although a backslash is an ordinary character in a Linux
    // file name.
    for (const char* name : {"", ".", "..", "../outside", "a/b", "a\\b"})
        EXPECT_EQ(InstallDialog::GetLocalDataFolder(name), "") << name;
    EXPECT_FALSE(std::filesystem::exists(home.Root() + "/outside"));
}

} // namespace
} // namespace sonetto
