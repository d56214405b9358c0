// Passwords in the Secret Service (a session bus and gnome-keyring of the test's own, with a
// temporary home), and what the send settings do with them: a clear password found in
// settings.ini moves there, and none is ever written in the clear, with or without the service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/LSettingKeys.h"
#include "net/LSecretStore.h"
#include "net/LSendSettings.h"
#include "support/LTempSettings.h"
#include "support/LTestServers.h"

namespace sonetto {
namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// True when any file under `folder` holds `text`.
bool AnyFileHolds(const std::string& folder, const std::string& text) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && ReadText(entry.path()).find(text) != std::string::npos)
            return true;
    return false;
}

TEST(LSecretStoreTest, FoundAgainAndNeverInTheClear) {
    test::LTempDir dir;
    test::LTempSettings settings;
    const std::string home = dir.File("home");
    std::filesystem::create_directories(home);
    test::LTestServer service("secret_service.py", {"--home", home}, dir.Path());
    ASSERT_TRUE(service.Ready());
    const std::string address = ReadText(dir.File("secret_service.py.port.address"));
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

    ASSERT_TRUE(LSecretStore::IsAvailable());
    ASSERT_TRUE(LSecretStore::Store("ftp", "ftp.example.com", "alice", "first-pw-1234"));
    EXPECT_EQ(LSecretStore::Lookup("ftp", "ftp.example.com", "alice").value_or(""),
              "first-pw-1234");
    EXPECT_FALSE(LSecretStore::Lookup("ftp", "ftp.example.com", "bob"));

    // Clear passwords left in settings.ini (by hand or an older version) move to the store.
    SettingsWrite(keys::SendFTP::kFtpServer, "ftp.example.com");
    SettingsWrite(keys::SendFTP::kFtpUserName, "carol");
    SettingsWrite(keys::SendFTP::kFtpPassword, "clear-ftp-5678");
    SettingsWrite(keys::Email::kMailSMTPHost, "dave:clear-mail-9012@smtp.example.com:587");
    EXPECT_EQ(LoadSendFileSettings().ftpPassword, "clear-ftp-5678");
    const LEmailSettings mail = LoadEmailSettings();
    EXPECT_EQ(mail.user, "dave");
    EXPECT_EQ(mail.password, "clear-mail-9012");
    EXPECT_EQ(mail.mailHost, "smtp.example.com:587");
    // Read again: now from the store.
    EXPECT_EQ(LoadSendFileSettings().ftpPassword, "clear-ftp-5678");
    EXPECT_EQ(LoadEmailSettings().password, "clear-mail-9012");
    // Typed into the dialogs: stored, but not in the file either.
    LEmailSettings typed = mail;
    typed.password = "typed-mail-3456";
    StoreEmailSettings(typed);
    EXPECT_EQ(LoadEmailSettings().password, "typed-mail-3456");

    const std::string file = ReadText(settings.SettingsFile());
    for (const char* password :
         {"first-pw-1234", "clear-ftp-5678", "clear-mail-9012", "typed-mail-3456"}) {
        EXPECT_EQ(file.find(password), std::string::npos) << password;
        EXPECT_FALSE(AnyFileHolds(home, password)) << password;
    }
    EXPECT_TRUE(std::filesystem::exists(home + "/.local/share/keyrings"));
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST(LSecretStoreTest, WithoutASecretServiceNothingIsKept) {
    test::LTempSettings settings;
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    EXPECT_FALSE(LSecretStore::IsAvailable());
    EXPECT_FALSE(LSecretStore::Store("ftp", "h", "u", "p"));
    LSendFileSettings send;
    send.method = 1;
    send.ftpServer = "ftp.example.com";
    send.ftpUser = "alice";
    send.ftpPassword = "never-written-77";
    StoreSendFileSettings(send);
    LEmailSettings mail;
    mail.mailHost = "erin:never-written-88@smtp.example.com";
    StoreEmailSettings(mail);
    const std::string file = ReadText(settings.SettingsFile());
    EXPECT_EQ(file.find("never-written"), std::string::npos) << file;
    // Asked for each time: nothing comes back.
    EXPECT_EQ(LoadSendFileSettings().ftpPassword, "");
    EXPECT_EQ(LoadEmailSettings().password, "");
    EXPECT_EQ(LoadEmailSettings().user, "erin");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
} // namespace sonetto
