#include "app/InstallDialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/LFile.h"
#include "app/LSettingKeys.h"
#include "support/LTempSettings.h"

namespace sonetto {
namespace {

TEST(InstallDialog, NamedDataFolderIsMadeOnceAndRemembered) {
    test::LTempSettings home;
    const std::string shared = home.DataHome() + "/Halvorn Sonics/Sonetto";
    EXPECT_EQ(LFile::GetSharedDataFolderApp(), shared);
    EXPECT_TRUE(std::filesystem::is_directory(shared));

    const std::string current = InstallDialog::GetLocalDataFolder("Current");
    EXPECT_EQ(current, shared + "/Current");
    EXPECT_TRUE(std::filesystem::is_directory(current));
    EXPECT_EQ(SettingsRead(keys::Folders::kCurrent), current);

    // The remembered path wins over the environment from then on.
    setenv("XDG_DATA_HOME", (home.Root() + "/elsewhere").c_str(), 1);
    EXPECT_EQ(InstallDialog::GetLocalDataFolder("Current"), current);

    // A folder removed since is made again where it was.
    std::filesystem::remove_all(current);
    EXPECT_EQ(InstallDialog::GetLocalDataFolder("current"), current);
    EXPECT_TRUE(std::filesystem::is_directory(current));
}

TEST(InstallDialog, RefusesNamesThatAreNotPlainFolderNames) {
    test::LTempSettings home;
    for (const char* name : {"", ".", "..", "../outside", "a/b", "a\\b"})
        EXPECT_EQ(InstallDialog::GetLocalDataFolder(name), "") << name;
    EXPECT_FALSE(std::filesystem::exists(home.Root() + "/outside"));
}

} // namespace
} // namespace sonetto
