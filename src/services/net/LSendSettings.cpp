/*
 * Moves the send choices between the settings file and the two settings structs, and splits the
 * passwords off to LSecretStore. Loading also migrates: a password found in the settings file is
 * offered to the secret store, and leaves the file once the store has taken it. Storing writes the
 * plain values first and files the password last, under the server and user just written. The
 * check functions read the structs alone and return the first refusal.
 */
#include "net/LSendSettings.h"

#include "app/LSettingKeys.h"
#include "base/LTrace.h"
#include "net/LMailHost.h"
#include "net/LSecretStore.h"

namespace sonetto {

namespace {

std::string StoredPassword(std::string_view service, const std::string& server,
                           const std::string& user) {
    // StorePassword files nothing under an empty user name, so there is nothing to look up.
    if (user.empty())
        return {};
    return LSecretStore::Lookup(service, server, user).value_or(std::string());
}

// An empty password means "forget it": the entry for this server and user is removed. A failed
// store is traced and not reported to the caller.
void StorePassword(std::string_view service, const std::string& server, const std::string& user,
                   const std::string& password) {
    if (user.empty())
        return;
    if (password.empty())
        static_cast<void>(LSecretStore::Clear(service, server, user));
    else if (!LSecretStore::Store(service, server, user, password))
        LTRACE("LSendSettings no Secret Service: the password is not kept");
}

} // namespace

LEmailSettings LoadEmailSettings() {
    LEmailSettings settings;
    settings.useMailProgram = SettingsRead(keys::Email::kUseMAPI);
    settings.replyTo = SettingsRead(keys::Email::kReplyToEmail);
    settings.user = SettingsRead(keys::Email::kMailUserName);
    settings.allowUnencryptedPassword = SettingsRead(keys::Email::kAllowUnencryptedPassword);
    const std::string hostText = SettingsRead(keys::Email::kMailSMTPHost);
    settings.mailHost = hostText;
    const LMailHost host = LParseMailHost(hostText);
    if (host.valid && !host.user.empty()) {
        // A log-on written into the host text: the user name goes to its own value, and a
        // password to the Secret Service, so the file no longer holds it.
        settings.user = host.user;
        // This password is returned even if the secret store refuses it below, so the log-on still
        // works where no Secret Service runs.
        settings.password = host.password;
        const std::string plain = host.HostText();
        // The store must succeed before the host text is rewritten, or the only copy of the
        // password would be lost. With no password in the text there is nothing to lose, and the
        // rewrite goes ahead.
        if (host.password.empty() ||
            LSecretStore::Store(kSMTPSecret, plain, host.user, host.password)) {
            SettingsWrite(keys::Email::kMailUserName, host.user);
            SettingsWrite(keys::Email::kMailSMTPHost, plain);
            settings.mailHost = plain;
        }
        return settings;
    }
    // The lookup key is the exact host text and user name, so it must be the same text
    // StoreEmailSettings used as its key.
    settings.password = StoredPassword(kSMTPSecret, settings.mailHost, settings.user);
    return settings;
}

void StoreEmailSettings(const LEmailSettings& settings) {
    // Works on a copy, because a log-on inside the host text overrides the separate fields. A user
    // name without a password there leaves the password field's value in force.
    LEmailSettings stored = settings;
    const LMailHost host = LParseMailHost(settings.mailHost);
    if (host.valid && !host.user.empty()) {
        // A log-on typed into the host field counts as typed into its own fields.
        stored.mailHost = host.HostText();
        stored.user = host.user;
        if (!host.password.empty())
            stored.password = host.password;
    }
    SettingsWrite(keys::Email::kUseMAPI, stored.useMailProgram);
    SettingsWrite(keys::Email::kMailSMTPHost, stored.mailHost);
    SettingsWrite(keys::Email::kReplyToEmail, stored.replyTo);
    SettingsWrite(keys::Email::kMailUserName, stored.user);
    SettingsWrite(keys::Email::kAllowUnencryptedPassword, stored.allowUnencryptedPassword);
    // Uses the corrected host and user, the same pair LoadEmailSettings will look up.
    StorePassword(kSMTPSecret, stored.mailHost, stored.user, stored.password);
}

LSendFileSettings LoadSendFileSettings() {
    LSendFileSettings settings;
    // Any stored value but 1 reads as e-mail: 7 or -1 gives 0.
    settings.method = SettingsRead(keys::Settings::kSendMethod) == 1 ? 1 : 0;
    settings.address = SettingsRead(keys::SendEmail::kAddress);
    settings.ftpServer = SettingsRead(keys::SendFTP::kFtpServer);
    settings.ftpUser = SettingsRead(keys::SendFTP::kFtpUserName);
    settings.ftpDirectory = SettingsRead(keys::SendFTP::kFtpDirectory);
    const std::string clear = SettingsRead(keys::SendFTP::kFtpPassword);
    if (!clear.empty()) {
        settings.ftpPassword = clear;
        // The clear value is deleted only after the secret store has accepted it; otherwise it
        // stays and is found again at the next load.
        if (LSecretStore::Store(kFTPSecret, settings.ftpServer, settings.ftpUser, clear))
            SettingsDeleteValue(keys::SendFTP::kSection, keys::SendFTP::kFtpPassword.name);
        return settings;
    }
    settings.ftpPassword = StoredPassword(kFTPSecret, settings.ftpServer, settings.ftpUser);
    return settings;
}

void StoreSendFileSettings(const LSendFileSettings& settings) {
    SettingsWrite(keys::Settings::kSendMethod, settings.method);
    SettingsWrite(keys::SendEmail::kAddress, settings.address);
    SettingsWrite(keys::SendFTP::kFtpServer, settings.ftpServer);
    SettingsWrite(keys::SendFTP::kFtpUserName, settings.ftpUser);
    SettingsWrite(keys::SendFTP::kFtpDirectory, settings.ftpDirectory);
    // Unlike in loading, the clear value goes whether or not the secret store then takes the
    // password, so an old one cannot override the new one at the next load.
    SettingsDeleteValue(keys::SendFTP::kSection, keys::SendFTP::kFtpPassword.name);
    StorePassword(kFTPSecret, settings.ftpServer, settings.ftpUser, settings.ftpPassword);
}

std::optional<LFormMessage> CheckSendFileSettings(const LSendFileSettings& settings) {
    if (settings.method == 0 && settings.address.empty())
        return LFormMessage{"Please enter the email address of the recipient.", ""};
    // An empty FTP password or directory is not refused.
    if (settings.method == 1 && (settings.ftpServer.empty() || settings.ftpUser.empty()))
        return LFormMessage{"FTP Server or user details are required. If you don't know what they "
                            "are, contact the ftp server hosting company.",
                            ""};
    return std::nullopt;
}

std::optional<LFormMessage> CheckEmailSettings(const LEmailSettings& settings,
                                               bool mailProgramConfigured) {
    // With the mail program chosen the SMTP fields are not looked at, so they may stay empty.
    if (settings.useMailProgram) {
        if (!mailProgramConfigured)
            return LFormMessage{
                "Your email software (eg. Thunderbird / Evolution) has not been setup as the "
                "desktop's mail program (xdg-email). Refer to your email software Help to find out "
                "how to set it up as the default mail program. Otherwise use the SMTP option.",
                "Mail Program Not Detected"};
        return std::nullopt;
    }
    // The host is tested before the reply address: with both empty the user sees the mailhost
    // message first.
    if (settings.mailHost.empty())
        return LFormMessage{"If you choose SMTP you must enter a SMTP mailhost. Call your ISP if "
                            "you don't know what your SMTP mailhost is.",
                            "Mailhost Required"};
    if (settings.replyTo.empty())
        return LFormMessage{"If you choose SMTP you must enter a valid reply-to address. Enter "
                            "your email address.",
                            "Reply Email Required"};
    return std::nullopt;
}

} // namespace sonetto
