/*
 * Settles at start-up whether this process becomes the serving instance or passes its arguments to
 * one already listening, then receives what later starts send. Start comes first: it sets
 * m_folder, on which SocketPath and Serve depend, and it uses plain system calls, while Serve and
 * everything after it run on Qt's event loop. From there a connection goes through Accept to Read,
 * which cuts the byte stream into messages and fills m_queue, and Deliver empties that queue into
 * the handler. The lock descriptor in m_lockFd spans Start and ReleaseStartLock, so the next start
 * cannot look for the socket in between.
 */
#include "app/LSingleInstance.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QVariant>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/LPath.h"
#include "base/LTrace.h"

namespace sonetto {
namespace {

// A folder that only this user can reach: a real folder (no link), ours, with no group or other
// permission bits.
bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return false;
    // lstat describes a link itself, so a link to a folder fails S_ISDIR. Mode 0700 passes the
    // mask; 0750 leaves 050 and fails.
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// True when the peer of a connected local socket runs as this user.
bool PeerIsThisUser(int fd) {
    // The kernel supplies these credentials, so nothing the peer sends can change them.
    struct ucred cred {};
    socklen_t size = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return false;
    return cred.uid == getuid();
}

// Lowest byte first: 1044 (0x414) becomes 14 04 00 00 in hex.
void PutU32(std::vector<uint8_t>& bytes, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Needs four readable bytes at p. The cast matters where char is signed: a byte of 0x80 or more
// would otherwise extend its sign over the higher bytes.
uint32_t GetU32(const char* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(p[i]);
    return v;
}

// Works on the text alone, so the file need not exist and links are not resolved: "../c.wav" in
// /a/b gives /a/c.wav. On an error the path goes out as given.
std::string Absolute(const std::string& path) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// send may take only part of the bytes, so the loop goes on from where it stopped. With
// MSG_NOSIGNAL a peer that has gone gives an error here instead of a SIGPIPE that would end the
// process.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

LSingleInstance::LSingleInstance(std::string name) : m_name(std::move(name)) {}

LSingleInstance::~LSingleInstance() {
    // The server closes before the lock is released, so a start waiting on the lock no longer
    // finds a listener that is about to vanish.
    if (m_server)
        m_server->close();
    ReleaseStartLock();
}

std::string LSingleInstance::RuntimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        if (IsPrivateFolder(runtime))
            return runtime;
        LTRACE("LSingleInstance::RuntimeFolder XDG_RUNTIME_DIR is not private: %s", runtime);
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/sonetto-" +
                         std::to_string(static_cast<unsigned long>(getuid()));
    // EEXIST is fine, as an earlier run may have made the folder; the check below still refuses a
    // link, another owner or wider permissions.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolder(folder) ? folder : std::string();
}

std::string LSingleInstance::SocketPath() const {
    return m_folder.empty() ? std::string() : LPathJoin(m_folder, m_name + ".socket");
}

// At most one hand-over results, and further arguments are ignored. An empty result still lets
// Start connect, which is enough to activate the running instance.
std::vector<LSingleInstance::HandOver>
LSingleInstance::HandOversFor(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return {};
    if (LEqualsNoCase(arguments[0], "-batch")) {
        if (arguments.size() < 2 || arguments[1].empty())
            return {};
        return {{kHandOverBatchFile, Absolute(arguments[1])}};
    }
    if (arguments[0].empty())
        return {};
    return {{kHandOverOpenFile, Absolute(arguments[0])}};
}

// A path of 6 bytes gives 14 bytes: 4 for the number, 4 for the length, then the path without a
// terminating zero.
std::vector<uint8_t> LSingleInstance::Encode(const HandOver& handOver) {
    std::vector<uint8_t> bytes;
    PutU32(bytes, handOver.message);
    PutU32(bytes, static_cast<uint32_t>(handOver.path.size()));
    bytes.insert(bytes.end(), handOver.path.begin(), handOver.path.end());
    return bytes;
}

LSingleInstance::Role LSingleInstance::Start(const std::vector<std::string>& arguments) {
    m_folder = RuntimeFolder();
    if (m_folder.empty()) {
        LTRACE("LSingleInstance::Start no private runtime folder");
        return Role::kAlone;
    }
    const std::string lockPath = LPathJoin(m_folder, m_name + ".lock");
    // The file stays on disk; only the flock on it counts, and the kernel drops that when a
    // process dies. O_CLOEXEC keeps programs started later from inheriting the descriptor and
    // holding the lock on.
    m_lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockFd < 0) {
        LTRACE("LSingleInstance::Start cannot open %s", lockPath.c_str());
        return Role::kAlone;
    }
    while (flock(m_lockFd, LOCK_EX) != 0 && errno == EINTR) {
    }

    const std::string socketPath = SocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero must fit too, hence >= and the size() + 1 copied below.
    if (socketPath.size() >= sizeof address.sun_path) {
        LTRACE("LSingleInstance::Start socket path too long");
        return Role::kAlone;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Role::kFirst;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd); // nobody serves (or a socket left by an instance that died): we are first
        return Role::kFirst;
    }
    // Checked before anything is sent, so no path reaches another user's process.
    if (!PeerIsThisUser(fd)) {
        LTRACE("LSingleInstance::Start the socket belongs to another user");
        close(fd);
        return Role::kAlone;
    }
    bool sent = true;
    // WriteAll stands left of && so that it runs even when an earlier send failed.
    for (const HandOver& handOver : HandOversFor(arguments))
        sent = WriteAll(fd, Encode(handOver)) && sent;
    // Wait for the running instance to close its end, so the hand-over is read before we end; a
    // running instance that does not answer within the time is left to read it later.
    shutdown(fd, SHUT_WR);
    // The five seconds apply to each recv call. The loop below ends on 0 (the peer closed) as well
    // as on a timeout or error.
    timeval wait{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char ignored[16];
    while (recv(fd, ignored, sizeof ignored, 0) > 0) {
    }
    close(fd);
    if (!sent)
        LTRACE("LSingleInstance::Start hand-over not sent");
    return Role::kHandedOver;
}

bool LSingleInstance::Serve() {
    const std::string socketPath = SocketPath();
    if (socketPath.empty())
        return false;
    const QString path = QString::fromStdString(socketPath);
    // We hold the start lock and nobody answered, so a socket file there is a dead one.
    QLocalServer::removeServer(path);
    m_server = std::make_unique<QLocalServer>();
    // Must be set before listen, which creates the socket file with these permissions.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        LTRACE("LSingleInstance::Serve cannot listen on %s: %s", socketPath.c_str(),
               m_server->errorString().toUtf8().constData());
        m_server.reset();
        return false;
    }
    // With the server as context object, the connection ends with it and the lambda cannot run
    // afterwards.
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(),
                     [this] { Accept(); });
    return true;
}

void LSingleInstance::ReleaseStartLock() {
    // The -1 marker makes a second call harmless, such as the destructor's after an explicit
    // release.
    if (m_lockFd < 0)
        return;
    flock(m_lockFd, LOCK_UN);
    close(m_lockFd);
    m_lockFd = -1;
}

void LSingleInstance::Accept() {
    // One notice can stand for several waiting connections, so all are taken until none is left.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!PeerIsThisUser(static_cast<int>(socket->socketDescriptor()))) {
            LTRACE("LSingleInstance::Accept refused a peer of another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        QObject::connect(socket, &QLocalSocket::readyRead, socket,
                         [this, socket] { Read(socket); });
        // The last Read picks up bytes that came with the hang-up. The socket is still emitting
        // its signal here, so its deletion is put off to the event loop.
        QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket] {
            Read(socket);
            socket->deleteLater();
        });
        if (m_onActivate)
            m_onActivate();
        // Data may have arrived before readyRead was connected, and no further notice would come
        // for it.
        Read(socket);
    }
}

void LSingleInstance::Read(QLocalSocket* socket) {
    // Nothing here runs an event loop, but the socket is guarded all the same: it belongs to the
    // peer's lifetime, not to ours.
    const QPointer<QLocalSocket> guard(socket);
    if (!guard)
        return;
    // Unfinished bytes are kept on the socket itself, so connections never mix. If a 14-byte
    // message comes as 10 and then 4 bytes, the first call stores 10 and the second completes it.
    QByteArray buffer = guard->property("sonettoPending").toByteArray();
    buffer.append(guard->readAll());
    bool queued = false;
    while (buffer.size() >= 8) {
        const uint32_t message = GetU32(buffer.constData());
        const uint32_t length = GetU32(buffer.constData() + 4);
        // Tested before 8 + length is formed: that sum is 32 bits wide and would wrap for a huge
        // length.
        if (length > kMaxHandOverPathBytes) {
            LTRACE("LSingleInstance::Read hand-over too long, connection dropped");
            // Emptied and stored before abort, since the disconnected handler calls Read again and
            // would meet the same header.
            buffer.clear();
            guard->setProperty("sonettoPending", buffer);
            guard->abort();
            return;
        }
        if (buffer.size() < qsizetype(8 + length))
            break; // the rest of this message is still on its way
        std::string path(buffer.constData() + 8, length);
        buffer.remove(0, qsizetype(8 + length));
        const bool known = message == kHandOverOpenFile || message == kHandOverBatchFile;
        // The message's bytes are already removed, so skipping it leaves the next one readable. A
        // zero byte inside would cut the path short wherever it is used as a C string.
        if (!known || path.empty() || path.find('\0') != std::string::npos) {
            LTRACE("LSingleInstance::Read ignored hand-over %u", message);
            continue;
        }
        LTRACE("LSingleInstance::Read hand-over %u queued: %s", message, path.c_str());
        m_queue.push_back({message, std::move(path)});
        queued = true;
    }
    if (guard)
        guard->setProperty("sonettoPending", buffer);
    // Handed on from the event loop, after this notice has returned; the server outlives the call
    // or, when it goes first, takes the call with it.
    if (queued)
        QMetaObject::invokeMethod(
            m_server.get(), [this] { Deliver(); }, Qt::QueuedConnection);
}

// The handler may run a nested event loop that calls Deliver again. That inner call returns at
// once, and the outer loop finds the new entry when the handler is done.
void LSingleInstance::Deliver() {
    if (m_delivering)
        return;
    m_delivering = true;
    while (!m_queue.empty()) {
        // Taken off the queue before the handler runs, so entries added meanwhile cannot disturb
        // it.
        const HandOver handOver = std::move(m_queue.front());
        m_queue.pop_front();
        if (m_onHandOver)
            m_onHandOver(handOver.message, handOver.path);
    }
    m_delivering = false;
}

} // namespace sonetto
