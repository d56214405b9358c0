/*
 * Logs on to an FTP server, changes folder and moves single files up or down through libcurl,
 * keeping a progress window alive meanwhile. Each public step sets the URL and the kind of request
 * on one shared easy handle and passes a Transfer to Perform, which drives libcurl's multi
 * interface until the step is done, has failed or is cancelled. The session made at log-on keeps
 * the connection for later steps, so log-on must come first; the other steps fail without it. The
 * folder is kept as escaped URL text and becomes part of every later URL.
 */
#include "net/LFileTransferProtocol.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/LTrace.h"
#include "net/LIPAddress.h"
#include "net/LMimeMessage.h"

namespace sonetto {

namespace {

constexpr uint16_t kFtpPort = 21;
// Stands in for the length when the server tells none, so the bar still moves: after 524288 bytes
// it shows 0.1 + 0.9 * 0.5 = 0.55, and it stays full once this many have arrived.
constexpr double kUnknownSize = 1048576;

void GlobalInit() {
    // A function's static is initialised once even when several threads arrive together, so
    // libcurl's global set-up runs a single time, before the first handle is made.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One path part for a URL (every byte outside the unreserved set escaped).
std::string Escaped(CURL* easy, const std::string& part) {
    // A slash is escaped too, so one part cannot turn into two folders: "a b/c" becomes
    // "a%20b%2Fc". The text belongs to libcurl and must go back through curl_free, which accepts
    // null.
    char* escaped = curl_easy_escape(easy, part.c_str(), static_cast<int>(part.size()));
    std::string text = escaped ? escaped : "";
    curl_free(escaped);
    return text;
}

// Borrows the mail fields' check as a yes or no; its message is dropped and the callers set their
// own. These texts end up in FTP commands, where a line break would start another command.
bool HasControl(const std::string& text) {
    return LCheckFieldText(text, "name").has_value();
}

} // namespace

// The libcurl handles of one log-on (the multi handle keeps the connection between the steps) and
// the epoll descriptor through which the sockets libcurl waits for are waited for in the progress
// window. The sockets are asked for anew before every wait (curl_multi_fdset), so a socket that
// libcurl reuses or opens for data is always among them.
class LFileTransferProtocol::Session {
public:
    // Any of the three may fail to be made, and the constructor does not report it; ask Usable
    // before using the session.
    Session() {
        GlobalInit();
        multi = curl_multi_init();
        easy = curl_easy_init();
        wait = epoll_create1(EPOLL_CLOEXEC);
    }
    ~Session() {
        // The easy handle goes before the multi handle, the order libcurl asks for. Perform has
        // already taken it out of the multi handle by then.
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        if (wait >= 0)
            ::close(wait);
    }
    // A copy would free the same handles and close the same descriptor a second time.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    bool Usable() const { return multi && easy && wait >= 0; }

    // Watches the sockets libcurl waits for now; false when it waits for none it can name (then
    // only its timer counts).
    bool WatchSockets() {
        // Starts from an empty set each time. Removing a descriptor that libcurl has closed
        // meanwhile just fails, which is harmless because closing it already dropped it from
        // epoll.
        for (const int fd : watched) {
            epoll_event gone{};
            epoll_ctl(wait, EPOLL_CTL_DEL, fd, &gone);
        }
        watched.clear();
        fd_set read, write, error;
        FD_ZERO(&read);
        FD_ZERO(&write);
        FD_ZERO(&error);
        int highest = -1;
        if (curl_multi_fdset(multi, &read, &write, &error, &highest) != CURLM_OK)
            return false;
        // `highest` stays -1 when libcurl names no socket, so the loop does not run and the result
        // is false. With 5 in the write set and 7 in the read set, 7 is the highest and both are
        // added.
        for (int fd = 0; fd <= highest; ++fd) {
            epoll_event change{};
            change.data.fd = fd;
            // Error interest has no bit of its own here because epoll reports errors and hang-ups
            // unasked; it asks for EPOLLIN so that the socket is registered at all.
            change.events = (FD_ISSET(fd, &read) || FD_ISSET(fd, &error) ? EPOLLIN : 0u) |
                            (FD_ISSET(fd, &write) ? EPOLLOUT : 0u);
            if (change.events != 0 && epoll_ctl(wait, EPOLL_CTL_ADD, fd, &change) == 0)
                watched.push_back(fd);
        }
        return !watched.empty();
    }

    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    int wait = -1;
    // The descriptors added by the last WatchSockets, kept so that the next call can take them out
    // again.
    std::vector<int> watched;
};

// What one step moves: a local file read for an upload or written for a download, and the bar.
struct LFileTransferProtocol::Transfer {
    LProgressDialog* dialog = nullptr;
    // Null for steps that move no file, such as log-on. The step that opened the file closes it,
    // after Perform has returned.
    FILE* file = nullptr;
    // The divisor for the bar, so it must stay above zero; 1 serves when no size is known or the
    // file is empty.
    double size = 1;
    double moved = 0;
    bool download = false;
    bool writeFailed = false;

    static size_t Read(char* buffer, size_t size, size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        if (!transfer.file)
            return 0;
        // With an element size of 1, fread counts bytes, which is what libcurl wants back.
        // Returning 0 means the end of the file.
        const size_t got = std::fread(buffer, 1, size * count, transfer.file);
        // fread gives 0 for an error as well as for the end; without the abort, a read error would
        // look like the end of the upload.
        if (got == 0 && std::ferror(transfer.file))
            return CURL_READFUNC_ABORT;
        transfer.Moved(got);
        return got;
    }
    static size_t Write(char* bytes, size_t size, size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        if (!transfer.file)
            return size * count; // a step that moves no file
        const size_t put = std::fwrite(bytes, 1, size * count, transfer.file);
        // A count below the one offered makes libcurl stop with its general write error; the flag
        // lets Perform name the local file as the cause.
        if (put != size * count)
            transfer.writeFailed = true;
        transfer.Moved(put);
        return put;
    }
    // Must claim the full size, since libcurl takes a smaller count as a failure and ends the
    // transfer.
    static size_t Ignore(char*, size_t size, size_t count, void*) { return size * count; }
    void Moved(size_t bytes) {
        moved += static_cast<double>(bytes);
        dialog->SetProgress(0.1 + 0.9 * std::min(1.0, moved / size));
    }
};

LFileTransferProtocol::LFileTransferProtocol() = default;

LFileTransferProtocol::~LFileTransferProtocol() = default;

// Destroying the session ends the connection. m_error is left alone, so the reason for a failed
// log-on can still be read after the clean-up.
void LFileTransferProtocol::Close() {
    m_session.reset();
    m_base.clear();
    m_directory.clear();
    m_user.clear();
    m_password.clear();
}

std::string LFileTransferProtocol::Url(const std::string& fileName) const {
    // m_directory is escaped already and ends in a slash unless empty, so only the name is escaped
    // here: "%2Fpub/" and "a b.mid" give "%2Fpub/a%20b.mid". A name needs a live session, an empty
    // one does not.
    return m_base + m_directory + (fileName.empty() ? "" : Escaped(m_session->easy, fileName));
}

// Runs one request to its end. The caller sets the URL, NOBODY and UPLOAD beforehand; the
// remaining options are set again each time, not least because the callbacks' pointer must lead to
// this step's Transfer and not to one that has gone out of scope.
LProcessResult LFileTransferProtocol::Perform(LProgressDialog& dialog, Transfer& transfer) {
    Session& s = *m_session;
    CURL* easy = s.easy;
    transfer.dialog = &dialog;
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_USERNAME, m_user.empty() ? "anonymous" : m_user.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, m_user.empty() ? "sonetto@" : m_password.c_str());
    // A password goes only over TLS; an anonymous log-on takes TLS when the server has it.
    curl_easy_setopt(easy, CURLOPT_USE_SSL, m_user.empty() ? CURLUSESSL_TRY : CURLUSESSL_ALL);
    curl_easy_setopt(easy, CURLOPT_FTPSSLAUTH, CURLFTPAUTH_TLS);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate carries the server's name; VERIFYPEER alone would accept a
    // valid certificate issued for another host.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 20000L);
    curl_easy_setopt(easy, CURLOPT_FTP_RESPONSE_TIMEOUT, 60L);
    // A transfer that stalls for a minute has failed.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(kPieceBytes));
    curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(kPieceBytes));
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::Read);
    curl_easy_setopt(easy, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    // The FTP client's own "headers" (sizes, dates) are not the file.
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::Ignore);

    m_error.clear();
    m_replyCode = 0;
    if (curl_multi_add_handle(s.multi, easy) != CURLM_OK)
        return LProcessResult::kFailed;
    int running = 0;
    bool done = false;
    bool cancelled = false;
    CURLcode code = CURLE_OK;
    for (;;) {
        // Does whatever can be done without blocking. The finished request is reported through the
        // message queue, which is emptied before the loop decides whether to wait.
        curl_multi_perform(s.multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(s.multi, &queued))
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                code = message->data.result;
                done = true;
            }
        if (done)
            break;
        // Asked on every turn, because a turn whose wait is 0 never reaches WaitHandle and would
        // otherwise miss a cancel.
        if (dialog.IsCancelled()) {
            cancelled = true;
            break;
        }
        long timeout = -1;
        curl_multi_timeout(s.multi, &timeout);
        // Without a socket to name libcurl still wants to be called again soon.
        const long most = s.WatchSockets() ? 1000 : 50;
        // Waits for libcurl's timer but no longer than `most`; -1 means it has set no timer. With
        // sockets, 200 waits 200 ms and 5000 waits 1000; without sockets, -1 waits 50. A timer of
        // 0 goes straight round again.
        const int wait = static_cast<int>(timeout < 0 ? most : std::min(timeout, most));
        if (wait > 0 && dialog.WaitHandle(s.wait, wait) == LWaitResult::kCancelled) {
            cancelled = true;
            break;
        }
    }
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &m_replyCode);
    // Reached on every way out of the loop. A handle still attached would make the next step's
    // curl_multi_add_handle fail.
    curl_multi_remove_handle(s.multi, easy);
    if (cancelled) {
        // The connection was left in the middle of a command: the next step starts afresh.
        m_error = "cancelled";
        return LProcessResult::kCancelled;
    }
    // The local failure is named first, as libcurl's own code would only speak of a write error.
    if (code != CURLE_OK || transfer.writeFailed) {
        m_error =
            transfer.writeFailed ? "the local file could not be written" : curl_easy_strerror(code);
        LTRACE("LFileTransferProtocol %s (reply %ld)", m_error.c_str(), m_replyCode);
        return LProcessResult::kFailed;
    }
    return LProcessResult::kDone;
}

LProcessResult LFileTransferProtocol::ProcessFtpLogOnServer(LProgressDialog& dialog,
                                                            const std::string& server,
                                                            const std::string& user,
                                                            const std::string& password) {
    // The former session goes first, so even a log-on refused for its arguments leaves the object
    // logged off.
    Close();
    if (HasControl(server) || HasControl(user) || HasControl(password)) {
        m_error = "a line break or control character in the server, user name or password";
        return LProcessResult::kFailed;
    }
    std::string host;
    uint16_t port = 0;
    if (!LSplitHostPort(server, kFtpPort, host, port)) {
        m_error = "not a server name";
        return LProcessResult::kFailed;
    }
    m_session = std::make_unique<Session>();
    if (!m_session->Usable()) {
        LTRACE("ProcessFtpLogOnServer libcurl could not be started");
        Close();
        return LProcessResult::kFailed;
    }
    // A colon inside the host means an IPv6 address, which a URL needs in square brackets so that
    // the port's colon can be told apart.
    const bool v6 = host.find(':') != std::string::npos;
    m_base = "ftp://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
    m_user = user;
    m_password = password;
    // Logging on without a transfer: the log-on folder itself, without its listing.
    Transfer transfer;
    CURL* easy = m_session->easy;
    curl_easy_setopt(easy, CURLOPT_URL, m_base.c_str());
    // No body means that nothing is listed or fetched: libcurl connects, logs on and enters the
    // URL's folder, which is all this step has to prove.
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 0L);
    const LProcessResult result = Perform(dialog, transfer);
    // Without this, later steps would find a session and try to work with a log-on that never
    // succeeded.
    if (result != LProcessResult::kDone)
        Close();
    return result;
}

LProcessResult LFileTransferProtocol::ProcessFtpSetCurrentDirectory(LProgressDialog& dialog,
                                                                    const std::string& directory) {
    if (!m_session)
        return LProcessResult::kFailed;
    if (HasControl(directory)) {
        m_error = "a line break or control character in the folder";
        return LProcessResult::kFailed;
    }
    std::string path;
    size_t start = 0;
    // A leading "/" starts at the root: "%2F" is the URL form of an absolute first part.
    if (!directory.empty() && directory.front() == '/')
        path = "%2F";
    while (start < directory.size()) {
        size_t end = directory.find('/', start);
        if (end == std::string::npos)
            end = directory.size();
        // Empty parts from doubled or closing slashes are skipped, and each real part gets a slash
        // so that libcurl takes it as a folder: "/pub//midi" becomes "%2Fpub/midi/", and "a/b"
        // becomes "a/b/".
        if (end > start)
            path += Escaped(m_session->easy, directory.substr(start, end - start)) + "/";
        start = end + 1;
    }
    const std::string previous = m_directory;
    // The new folder replaces the old one and is not added to it: "a" followed by "b" means "b"
    // below the log-on folder. "/" alone leaves just "%2F", which still needs its slash; an empty
    // text means the log-on folder.
    m_directory = path == "%2F" ? "%2F/" : path;
    Transfer transfer;
    CURL* easy = m_session->easy;
    const std::string url = Url("");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 0L);
    const LProcessResult result = Perform(dialog, transfer);
    // Url reads m_directory, so it had to change before the attempt; a refused folder is undone
    // here and later transfers go on using the last good one.
    if (result != LProcessResult::kDone)
        m_directory = previous;
    return result;
}

LProcessResult LFileTransferProtocol::ProcessFtpUpload(LProgressDialog& dialog,
                                                       const std::string& localPath) {
    if (!m_session)
        return LProcessResult::kFailed;
    const std::string name = FileNameOf(localPath);
    dialog.SetText(0, "Uploading...");
    dialog.SetText(1, name);
    dialog.SetProgress(0.1);
    if (name.empty() || HasControl(name)) {
        m_error = "a line break or control character in the file name";
        return LProcessResult::kFailed;
    }
    Transfer transfer;
    transfer.file = std::fopen(localPath.c_str(), "rb");
    if (!transfer.file) {
        m_error = "the local file cannot be read";
        return LProcessResult::kFailed;
    }
    struct stat info {};
    // An empty file keeps the size of 1, so the bar never divides by zero.
    if (fstat(fileno(transfer.file), &info) == 0 && info.st_size > 0)
        transfer.size = static_cast<double>(info.st_size);
    CURL* easy = m_session->easy;
    const std::string url = Url(name);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    // Tells libcurl how many bytes to expect, so that an upload ending early can be noticed.
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.st_size));
    const LProcessResult result = Perform(dialog, transfer);
    std::fclose(transfer.file);
    // The handle outlives this step, so it is taken out of upload mode again.
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 0L);
    return result;
}

LProcessResult LFileTransferProtocol::ProcessFtpDownload(LProgressDialog& dialog,
                                                         const std::string& remoteName,
                                                         const std::string& localPath) {
    if (!m_session)
        return LProcessResult::kFailed;
    dialog.SetText(0, "Downloading");
    dialog.SetText(1, remoteName);
    dialog.SetProgress(0.1);
    if (remoteName.empty() || HasControl(remoteName)) {
        m_error = "a line break or control character in the file name";
        return LProcessResult::kFailed;
    }
    CURL* easy = m_session->easy;
    const std::string url = Url(remoteName);
    // The size first; a server that cannot tell it still gives the file.
    {
        Transfer probe;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 0L);
        // The probe's result is dropped on purpose, because a server may refuse the size and still
        // send the file. A cancel therefore has to be asked of the dialog afterwards.
        static_cast<void>(Perform(dialog, probe));
        if (dialog.WasCancelled())
            return LProcessResult::kCancelled;
    }
    curl_off_t length = -1;
    // Must be read before the real transfer, which replaces the handle's figures. An unknown
    // length comes back as -1 and, like 0, falls back to kUnknownSize.
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    Transfer transfer;
    transfer.download = true;
    transfer.size = length > 0 ? static_cast<double>(length) : kUnknownSize;
    // Written next to the target, so the final rename stays within one file system and replaces an
    // old file in one step; a download that breaks off leaves that old file as it was. mkostemp
    // writes the real name over the X's in place.
    std::string temporary = localPath + ".part-XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    transfer.file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!transfer.file) {
        // A valid descriptor here means that fdopen failed: it did not take the descriptor over,
        // and the empty file already exists, so both are cleared away by hand.
        if (fd >= 0) {
            ::close(fd);
            unlink(temporary.c_str());
        }
        m_error = "the local file cannot be created";
        return LProcessResult::kFailed;
    }
    // The URL and the cleared upload flag still stand from the probe; only the body has to be
    // switched back on.
    curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
    // mkostemp makes the file for its owner only; a downloaded file is as readable as any other.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    LProcessResult result = Perform(dialog, transfer);
    // fclose writes out what is still buffered, so a full disk may show only now. It also closes
    // `fd`, and it has to come before the rename so that an incomplete file never takes the
    // target's name.
    const bool closed = std::fclose(transfer.file) == 0;
    if (result == LProcessResult::kDone &&
        (!closed || rename(temporary.c_str(), localPath.c_str()) != 0)) {
        m_error = "the local file cannot be written";
        result = LProcessResult::kFailed;
    }
    // Covers a failed or cancelled transfer as well as a failed close or rename, so no partial
    // file is left behind.
    if (result != LProcessResult::kDone)
        unlink(temporary.c_str());
    return result;
}

} // namespace sonetto
