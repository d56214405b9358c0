#pragma once
// The small FTP client of the Send command (upload) and of installing components (download), on
// libcurl. It logs on, changes directory, uploads and downloads in pieces of 64 KiB; each step is a
// long operation whose waits go through the progress window, so Cancel ends a transfer at once.
//
// TLS (explicit FTPS, "AUTH TLS") is used whenever the server offers it; once a password is sent it
// is required on the control and the data connections, so a password never travels in the clear
// (a server without TLS then refuses the log-on). Certificates are checked against the system's
// authorities, or the file of the "Network"/"CAFile" setting, and the server's name.
//
// Every step returns done, cancelled or failed; the callers choose the messages. Names that would
// reach the server as part of a command (server, user, directory, file names) must not hold line
// breaks or other control characters: such a step fails before anything is sent.

#include <cstdint>
#include <memory>
#include <string>

#include "process/LProcess.h"

namespace sonetto {

class LFileTransferProtocol {
public:
    LFileTransferProtocol();
    ~LFileTransferProtocol();
    LFileTransferProtocol(const LFileTransferProtocol&) = delete;
    LFileTransferProtocol& operator=(const LFileTransferProtocol&) = delete;

    // Extra trusted authorities (PEM) for the server's certificate.
    void SetCAFile(std::string path) { m_caFile = std::move(path); }

    // Connects to "host", "host:port" or "[v6]:port" (port 21 by default) and logs on: anonymously
    // without a user name, else with the user name and password.
    LProcessResult ProcessFtpLogOnServer(LProgressDialog& dialog, const std::string& server,
                                         const std::string& user, const std::string& password);
    // Changes to a folder (relative to the log-on folder; "/..." from the root).
    LProcessResult ProcessFtpSetCurrentDirectory(LProgressDialog& dialog,
                                                 const std::string& directory);
    // Uploads a local file under its own name into the current folder, in image (binary) mode.
    // Status "Uploading..." and the file name; the bar from 0.1 to 1 with the bytes sent.
    LProcessResult ProcessFtpUpload(LProgressDialog& dialog, const std::string& localPath);
    // Downloads a file of the current folder. The local file is replaced only by a complete
    // download (it is written under a temporary name first). A server that cannot tell the size
    // still gives the whole file; the bar then counts against 1,048,576 bytes.
    LProcessResult ProcessFtpDownload(LProgressDialog& dialog, const std::string& remoteName,
                                      const std::string& localPath);
    // Ends the session; the object may log on again afterwards.
    void Close();

    // The last step's FTP reply code and libcurl's reason, for diagnostics.
    long LastReplyCode() const { return m_replyCode; }
    const std::string& LastError() const { return m_error; }

    // The size of the pieces read and written.
    static constexpr size_t kPieceBytes = 64 * 1024;

private:
    struct Transfer;
    LProcessResult Perform(LProgressDialog& dialog, Transfer& transfer);
    std::string Url(const std::string& fileName) const;

    class Session;
    std::unique_ptr<Session> m_session;
    std::string m_caFile;
    std::string m_base;      // "ftp://host:port/"
    std::string m_directory; // escaped, "" or ending in "/"
    std::string m_user;
    std::string m_password;
    long m_replyCode = 0;
    std::string m_error;
};

} // namespace sonetto
