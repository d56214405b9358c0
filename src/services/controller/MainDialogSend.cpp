// MainDialog: File > Send..., the current file by e-mail (SMTP straight to the mail server, or the
// desktop's mail program) or by FTP, as one process "Process SendFile".
#include "app/LSettingKeys.h"
#include "controller/MainDialog.h"
#include "controller/MainDialogProcess.h"
#include "net/EmailSMTPSendProcess.h"
#include "net/LFtpSendFile.h"
#include "net/LMailHost.h"
#include "net/LMailProgram.h"
#include "net/LSendSettings.h"

namespace sonetto {

void MainDialog::CmSend() {
    LSEFile* file = m_active;
    if (!file)
        return;
    PlayerStop();
    // What goes out is the file on disk: a document with changes (or none yet) is saved first.
    if ((file->path.empty() || file->dirty) && !SaveDocument(*file, false))
        return;
    LDialogValues values = LSendFileValues{LoadSendFileSettings()};
    if (!m_ui.RunDialog(values))
        return;
    const LSendFileSettings chosen = std::get<LSendFileValues>(values).settings;
    StoreSendFileSettings(chosen);
    const std::string caFile = SettingsRead(keys::Network::kCAFile);

    LProcessResult result = LProcessResult::kFailed;
    if (chosen.method == 1) {
        LFtpSendFile send{chosen.ftpServer,    chosen.ftpUser, chosen.ftpPassword,
                          chosen.ftpDirectory, file->path,     caFile};
        result = RunInProgress(m_ui, m_view, "Process SendFile", send);
    } else {
        const LEmailSettings mail = LoadEmailSettings();
        if (mail.useMailProgram) {
            LMailProgram send{chosen.address, "", "", {file->path}};
            result = RunInProgress(m_ui, m_view, "Process SendFile", send);
        } else {
            EmailSMTPSendProcess send;
            send.from = mail.replyTo;
            send.recipients = chosen.address;
            send.attachments = {file->path};
            send.mailHost = mail.mailHost;
            send.user = mail.user;
            send.password = mail.password;
            send.allowUnencryptedPassword = mail.allowUnencryptedPassword;
            send.caFile = caFile;
            if (!send.user.empty() && send.password.empty()) {
                // No Secret Service keeps it: asked for each time, and kept nowhere.
                LDialogValues asked = LPasswordValues{
                    "Password for " + send.user + " on " + LParseMailHost(mail.mailHost).host, ""};
                if (!m_ui.RunDialog(asked))
                    return;
                send.password = std::get<LPasswordValues>(asked).password;
            }
            result = RunInProgress(m_ui, m_view, "Process SendFile", send);
        }
    }
    if (result == LProcessResult::kFailed)
        m_ui.ShowMessage("Cannot upload the file. Please try again.", "", LMessageIcon::Error,
                         LMessageButtons::Ok);
}

} // namespace sonetto
