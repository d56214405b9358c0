#pragma once
// The stored choices of the Send File and Email Settings dialogs, with the checks their OK buttons
// make (widget-free: the Qt dialogs and the headless tests share them). Passwords live in the
// Secret Service (LSecretStore.h), never in the settings file: a password found there in the clear
// (in "SendFTP"/"FtpPassword", or written into the mail host text) moves to the Secret Service when
// it is read, and is left alone only where no Secret Service runs. Without one a password is kept
// for nothing: the dialogs ask for it each time.

#include <optional>
#include <string>

namespace sonetto {

// "Email Settings" (LEmailSendSettingsDlg).
struct LEmailSettings {
    bool useMailProgram = true; // the desktop's mail program, else SMTP straight to the server
    std::string mailHost;       // the host text, without a password
    std::string replyTo;
    std::string user;
    std::string password; // from the Secret Service; empty when none is stored
    bool allowUnencryptedPassword = false;
};

// "Send File" (SendFileDlg).
struct LSendFileSettings {
    int method = 0; // 0 e-mail, 1 FTP (the radio button used last)
    std::string address;
    std::string ftpServer;
    std::string ftpUser;
    std::string ftpPassword; // from the Secret Service; empty when none is stored
    std::string ftpDirectory;
};

// A message for the user with its box's title.
struct LFormMessage {
    std::string text;
    std::string caption;
};

LEmailSettings LoadEmailSettings();
// Stores the choices; the password goes to the Secret Service only (an empty one removes it).
void StoreEmailSettings(const LEmailSettings& settings);
LSendFileSettings LoadSendFileSettings();
void StoreSendFileSettings(const LSendFileSettings& settings);

// The secret store's names for the two passwords.
inline constexpr std::string_view kSMTPSecret = "smtp";
inline constexpr std::string_view kFTPSecret = "ftp";

// What the OK buttons refuse; nothing when the choices may be stored.
std::optional<LFormMessage> CheckSendFileSettings(const LSendFileSettings& settings);
std::optional<LFormMessage> CheckEmailSettings(const LEmailSettings& settings,
                                               bool mailProgramConfigured);

} // namespace sonetto
