/*
 * Sends one local file to an FTP server as a single long operation. Process first checks the texts
 * that go to the server, then drives one LFileTransferProtocol through log-on, an optional change
 * of directory, the upload and Close, in that order, stopping at the first step that is not done.
 * A cancelled step returns quietly, while a refused text or a failed log-on or directory change
 * also shows a message.
 */
#include "net/LFtpSendFile.h"

#include "net/LFileTransferProtocol.h"
#include "net/LMimeMessage.h"

namespace sonetto {

LProcessResult Process(LProgressDialog& dialog, LFtpSendFile& send) {
    dialog.SetText(0, "Connecting to Internet");
    dialog.SetText(1, "Please wait...");
    const auto fail = [&](const std::string& message) {
        dialog.ShowError(message);
        return LProcessResult::kFailed;
    };
    // Each of these reaches the server in a command of its own: a line break would add commands.
    const size_t slash = send.path.rfind('/');
    // A path without a slash is its own file name; "/tmp/a.txt" gives "a.txt".
    const std::string fileName =
        slash == std::string::npos ? send.path : send.path.substr(slash + 1);
    const std::pair<const std::string*, const char*> fields[] = {{&send.server, "FTP server"},
                                                                 {&send.user, "user name"},
                                                                 {&send.password, "password"},
                                                                 {&send.directory, "directory"},
                                                                 {&fileName, "file name"}};
    for (const auto& [text, field] : fields)
        if (auto refused = LCheckFieldText(*text, field))
            return fail(*refused);
    if (send.server.empty())
        return fail("The FTP server has not be set.");

    // The object lives only for this call, so the early returns below leave the session to its
    // destructor.
    LFileTransferProtocol ftp;
    ftp.SetCAFile(send.caFile);
    dialog.SetText(0, "Connecting to...");
    dialog.SetText(1, send.server);
    LProcessResult result =
        ftp.ProcessFtpLogOnServer(dialog, send.server, send.user, send.password);
    if (result == LProcessResult::kCancelled)
        return result;
    if (result != LProcessResult::kDone)
        return fail("Unable to log onto server \"" + send.server + "\"");
    // With an empty directory the upload goes to the log-on folder, since no change is asked for.
    if (!send.directory.empty()) {
        dialog.SetText(0, "Changing directory");
        dialog.SetText(1, send.directory);
        result = ftp.ProcessFtpSetCurrentDirectory(dialog, send.directory);
        if (result == LProcessResult::kCancelled)
            return result;
        if (result != LProcessResult::kDone)
            return fail("Unable to change to FTP directory \"" + send.directory + "\"");
    }
    result = ftp.ProcessFtpUpload(dialog, send.path);
    ftp.Close();
    return result;
}

} // namespace sonetto
