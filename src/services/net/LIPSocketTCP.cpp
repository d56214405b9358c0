/*
 * Runs a non-blocking TCP connection, in the clear or under TLS, with its waits going through the
 * progress window so that they can be cancelled. ProcessConnect opens the socket, ProcessStartTLS
 * may then secure it, and the send and receive functions work the same way on either. Each of them
 * tries the operation first, and only when ReadSome, WriteSome or SSL_connect reports that it
 * would block does it check the deadline and call WaitFor. Bytes received beyond the current line
 * stay in m_pending for the next ProcessRecvLine.
 */
#include "net/LIPSocketTCP.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

#include "base/LTrace.h"
#include "net/LLineSplitter.h"

namespace sonetto {

namespace {

// The most that ProcessSend hands over at a time; it looks for Cancel between pieces.
constexpr size_t kSendPiece = 1024;

// One time budget for a whole operation: however many waits it takes, each gets only what is left.
// The steady clock keeps changes of the system time from stretching or cutting it.
class LDeadline {
public:
    explicit LDeadline(int milliseconds)
        : m_end(std::chrono::steady_clock::now() +
                std::chrono::milliseconds(std::max(0, milliseconds))) {}
    // Milliseconds left, rounded up; 0 once passed.
    int Left() const {
        // Rounding up turns a rest of 0.4 ms into 1, so 0 is returned only when the time is really
        // over and a caller does not give up early.
        const auto rest =
            std::chrono::ceil<std::chrono::milliseconds>(m_end - std::chrono::steady_clock::now());
        return rest.count() > 0 ? static_cast<int>(std::min<long long>(rest.count(), INT_MAX)) : 0;
    }

private:
    std::chrono::steady_clock::time_point m_end;
};

// The socket under TLS is reached through a BIO of our own that sends with MSG_NOSIGNAL: OpenSSL's
// socket BIO writes with write(), which raises SIGPIPE when the peer has gone.
int NoSignalWrite(BIO* bio, const char* data, int length) {
    // The descriptor itself is stored in the data pointer by ProcessStartTLS; there is no object
    // behind it to free.
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
    BIO_clear_retry_flags(bio);
    const ssize_t n = ::send(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    // The retry flag is what makes SSL_get_error answer WANT_WRITE; without it a full send buffer
    // would count as a broken connection.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_write(bio);
    return static_cast<int>(n);
}

int NoSignalRead(BIO* bio, char* data, int length) {
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
    BIO_clear_retry_flags(bio);
    const ssize_t n = ::recv(fd, data, static_cast<size_t>(length), 0);
    // A result of 0, the peer's end of the stream, sets no retry flag, so OpenSSL takes it as the
    // end and not as a reason to wait.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_read(bio);
    return static_cast<int>(n);
}

long NoSignalControl(BIO*, int command, long, void*) {
    // OpenSSL flushes its BIO during the handshake and needs a success there. Nothing is buffered
    // here, so there is nothing to do; other commands are answered with 0, not supported.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int NoSignalCreate(BIO* bio) {
    // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
    BIO_set_init(bio, 1);
    return 1;
}

BIO_METHOD* NoSignalMethod() {
    // The method table is built once, on first use, and shared by all connections. It must outlive
    // every BIO made from it, so it is not freed.
    static BIO_METHOD* method = [] {
        BIO_METHOD* made =
            BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "sonetto socket");
        BIO_meth_set_write(made, NoSignalWrite);
        BIO_meth_set_read(made, NoSignalRead);
        BIO_meth_set_ctrl(made, NoSignalControl);
        BIO_meth_set_create(made, NoSignalCreate);
        return made;
    }();
    return method;
}

std::string OpenSSLErrorText() {
    // Takes the oldest entry of the thread's error queue, usually nearest the cause, and drops the
    // rest so that they cannot colour a later call.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return "the connection ended during the TLS handshake";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

} // namespace

// Can be called at any time and more than once, since each handle is reset after its release.
// SSL_free also frees the BIO, but that BIO has no destroy callback, so the descriptor is still
// open and is closed here. Clearing m_pending keeps bytes of this connection out of the next one;
// m_lastError stays readable.
void LIPSocketTCP::Close() {
    if (m_ssl) {
        SSL_free(m_ssl);
        m_ssl = nullptr;
    }
    if (m_context) {
        SSL_CTX_free(m_context);
        m_context = nullptr;
    }
    if (m_waitFd >= 0)
        ::close(m_waitFd);
    if (m_fd >= 0)
        ::close(m_fd);
    m_waitFd = -1;
    m_fd = -1;
    m_waitEvents = 0;
    m_pending.clear();
}

// Translates the result of SSL_read or SSL_write. It must directly follow that call, because
// SSL_get_error also looks at the thread's error queue, which the callers empty beforehand. The
// count is written only on success; the callers have already set it to 0.
LIPSocketTCP::Io LIPSocketTCP::TLSResult(int n, size_t& moved) {
    if (n > 0) {
        moved = static_cast<size_t>(n);
        return Io::kDone;
    }
    switch (SSL_get_error(m_ssl, n)) {
    case SSL_ERROR_WANT_READ:
        return Io::kWouldRead;
    case SSL_ERROR_WANT_WRITE:
        return Io::kWouldWrite;
    // The peer ended TLS properly with a close notice. A connection that just breaks off lands in
    // the default case and counts as failed.
    case SSL_ERROR_ZERO_RETURN:
        return Io::kClosed;
    default:
        m_lastError = OpenSSLErrorText();
        return Io::kFailed;
    }
}

LIPSocketTCP::Io LIPSocketTCP::ReadSome(char* buffer, size_t size, size_t& got) {
    got = 0;
    if (m_ssl) {
        ERR_clear_error();
        // SSL_read takes an int, so a larger size is cut to INT_MAX; the caller learns the real
        // count from got.
        const int n = SSL_read(m_ssl, buffer, static_cast<int>(std::min<size_t>(size, INT_MAX)));
        return TLSResult(n, got);
    }
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, size, 0);
        if (n > 0) {
            got = static_cast<size_t>(n);
            return Io::kDone;
        }
        if (n == 0)
            return Io::kClosed;
        if (errno == EINTR)
            continue;
        // Reached only when nothing was received, so got is still 0 for both results.
        return errno == EAGAIN || errno == EWOULDBLOCK ? Io::kWouldRead : Io::kFailed;
    }
}

LIPSocketTCP::Io LIPSocketTCP::WriteSome(const char* bytes, size_t size, size_t& put) {
    put = 0;
    if (m_ssl) {
        ERR_clear_error();
        const int n = SSL_write(m_ssl, bytes, static_cast<int>(std::min<size_t>(size, INT_MAX)));
        return TLSResult(n, put);
    }
    for (;;) {
        // MSG_NOSIGNAL turns a vanished peer into an EPIPE error, reported as kFailed, where a
        // plain send would raise SIGPIPE and by default end the program.
        const ssize_t n = ::send(m_fd, bytes, size, MSG_NOSIGNAL);
        if (n >= 0) {
            put = static_cast<size_t>(n);
            return Io::kDone;
        }
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? Io::kWouldWrite : Io::kFailed;
    }
}

// The progress window waits for readable descriptors only; the epoll descriptor is readable exactly
// when the socket is ready in the direction asked (or has an error or hang-up), so writes and
// connects wait through it as well.
LWaitResult LIPSocketTCP::WaitFor(LProgressDialog& dialog, Io direction, int milliseconds) {
    const uint32_t events = direction == Io::kWouldWrite ? EPOLLOUT : EPOLLIN;
    // The registration is changed only when the direction changes, so repeated waits for the same
    // one cost no extra system call. m_waitEvents must therefore match what epoll holds, and is
    // updated only after the change succeeded.
    if (events != m_waitEvents) {
        epoll_event change{};
        change.events = events;
        change.data.fd = m_fd;
        if (epoll_ctl(m_waitFd, EPOLL_CTL_MOD, m_fd, &change) != 0) {
            LTRACE("LIPSocketTCP::WaitFor epoll_ctl failed");
            return LWaitResult::kTimedOut;
        }
        m_waitEvents = events;
    }
    return dialog.WaitHandle(m_waitFd, milliseconds);
}

// Opens a fresh connection within timeoutMs. An earlier connection on the same object is closed
// first, even when the address then proves invalid. Every result other than kDone leaves the
// socket closed.
LProcessResult ProcessConnect(LProgressDialog& dialog, LIPSocketTCP& socket,
                              const LIPAddress& address, bool noDelay, int timeoutMs) {
    socket.Close();
    socket.m_lastError.clear();
    if (!address.IsValid()) {
        LTRACE("ProcessConnect(LIPSocketTCP) invalid address");
        return LProcessResult::kFailed;
    }
    const LDeadline deadline(timeoutMs);
    socket.m_fd = ::socket(address.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    socket.m_waitFd = epoll_create1(EPOLL_CLOEXEC);
    if (socket.m_fd < 0 || socket.m_waitFd < 0) {
        LTRACE("ProcessConnect(LIPSocketTCP) socket FAILED");
        socket.Close();
        return LProcessResult::kFailed;
    }
    epoll_event watch{};
    // A pending connect reports its end as writability, so the socket is registered for that from
    // the start and the first WaitFor needs no change.
    watch.events = EPOLLOUT;
    watch.data.fd = socket.m_fd;
    socket.m_waitEvents = EPOLLOUT;
    if (epoll_ctl(socket.m_waitFd, EPOLL_CTL_ADD, socket.m_fd, &watch) != 0) {
        socket.Close();
        return LProcessResult::kFailed;
    }
    if (noDelay) {
        // With TCP_NODELAY small pieces go out at once instead of waiting for earlier data to be
        // acknowledged.
        const int on = 1;
        setsockopt(socket.m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    if (::connect(socket.m_fd, address.Address(), address.Length()) == 0)
        return LProcessResult::kDone;
    // Both codes mean that the connect goes on in the background. After EINTR it must not be
    // called again, only waited for.
    if (errno != EINPROGRESS && errno != EINTR) {
        LTRACE("ProcessConnect(LIPSocketTCP) connect FAILED");
        socket.Close();
        return LProcessResult::kFailed;
    }
    for (;;) {
        if (dialog.IsCancelled()) {
            socket.Close();
            return LProcessResult::kCancelled;
        }
        const int left = deadline.Left();
        if (left <= 0) {
            LTRACE("ProcessSocketConnect Time-Out");
            socket.Close();
            return LProcessResult::kFailed;
        }
        switch (socket.WaitFor(dialog, LIPSocketTCP::Io::kWouldWrite, left)) {
        case LWaitResult::kCancelled:
            socket.Close();
            return LProcessResult::kCancelled;
        case LWaitResult::kTimedOut:
            // This continue goes on with the outer loop, which checks Cancel and the deadline
            // again; the break below leaves only the switch and goes on to read the outcome.
            continue;
        case LWaitResult::kSignalled:
            break;
        }
        int error = 0;
        socklen_t length = sizeof error;
        // Writability alone does not mean success, since a refused connection wakes the wait too.
        // SO_ERROR holds the outcome: 0 when connected, else the error code.
        if (getsockopt(socket.m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            LTRACE("ProcessConnect(LIPSocketTCP) connect refused or FAILED");
            socket.Close();
            return LProcessResult::kFailed;
        }
        return LProcessResult::kDone;
    }
}

// Returns one line, reading as much as the socket offers and keeping the surplus. The time limit
// covers the whole line, not each read, and line stays empty unless the result is kDone.
LProcessResult ProcessRecvLine(LProgressDialog& dialog, std::string& line, int timeoutMs,
                               LIPSocketTCP& socket) {
    line.clear();
    if (!socket.IsOpen())
        return LProcessResult::kFailed;
    const LDeadline deadline(timeoutMs);
    LLineSplitter splitter;
    char buffer[16384];
    for (;;) {
        // Bytes left from an earlier call come first. If one read brought two lines and Feed used
        // only the first, the second is returned by the next call without touching the socket.
        if (!socket.m_pending.empty()) {
            const size_t used = splitter.Feed(socket.m_pending);
            socket.m_pending.erase(0, used);
            if (splitter.IsComplete()) {
                line = splitter.Line();
                return LProcessResult::kDone;
            }
            if (splitter.HasFailed()) {
                LTRACE("ProcessRecvLine(LIPSocketTCP) no line feed in 64 KiB");
                return LProcessResult::kFailed;
            }
        }
        if (dialog.IsCancelled())
            return LProcessResult::kCancelled;
        size_t got = 0;
        // Reading has to come before waiting: under TLS, OpenSSL may already hold decrypted bytes,
        // and those do not make the descriptor readable.
        const LIPSocketTCP::Io io = socket.ReadSome(buffer, sizeof buffer, got);
        if (io == LIPSocketTCP::Io::kDone) {
            socket.m_pending.append(buffer, got);
            continue;
        }
        if (io == LIPSocketTCP::Io::kClosed || io == LIPSocketTCP::Io::kFailed) {
            LTRACE("ProcessRecvLine(LIPSocketTCP) recv CLOSED or FAILED!");
            return LProcessResult::kFailed;
        }
        const int left = deadline.Left();
        if (left <= 0) {
            LTRACE("ProcessRecvLine(LIPSocketTCP) Time-Out");
            return LProcessResult::kFailed;
        }
        // The direction is passed on as reported, because under TLS a read may have to wait until
        // the socket can be written.
        if (socket.WaitFor(dialog, io, left) == LWaitResult::kCancelled)
            return LProcessResult::kCancelled;
    }
}

// Sends all the bytes or reports why not; after a failure or Cancel part of them may already be
// gone. A length of 0 on an open socket is done at once.
LProcessResult ProcessSend(LProgressDialog& dialog, const void* bytes, size_t length, int timeoutMs,
                           LIPSocketTCP& socket) {
    if (!socket.IsOpen())
        return LProcessResult::kFailed;
    const LDeadline deadline(timeoutMs);
    const char* p = static_cast<const char*>(bytes);
    while (length > 0) {
        if (dialog.IsCancelled())
            return LProcessResult::kCancelled;
        size_t put = 0;
        // If each piece is taken whole, 2500 bytes go out as 1024, 1024 and 452. After a
        // would-block neither p nor length has moved, so the next round offers the same piece
        // again, as SSL_write requires of a retry.
        const LIPSocketTCP::Io io = socket.WriteSome(p, std::min(length, kSendPiece), put);
        if (io == LIPSocketTCP::Io::kDone) {
            p += put;
            length -= put;
            continue;
        }
        if (io == LIPSocketTCP::Io::kClosed || io == LIPSocketTCP::Io::kFailed) {
            LTRACE("ProcessSend(LIPSocketTCP) send FAILED");
            return LProcessResult::kFailed;
        }
        const int left = deadline.Left();
        if (left <= 0) {
            LTRACE("ProcessSend(LIPSocketTCP) Time-Out");
            return LProcessResult::kFailed;
        }
        if (socket.WaitFor(dialog, io, left) == LWaitResult::kCancelled)
            return LProcessResult::kCancelled;
    }
    return LProcessResult::kDone;
}

// Sends the text exactly as given; the caller supplies any line ending.
LProcessResult ProcessSendString(LProgressDialog& dialog, std::string_view text, int timeoutMs,
                                 LIPSocketTCP& socket) {
    return ProcessSend(dialog, text.data(), text.size(), timeoutMs, socket);
}

// Puts TLS on a connection that is already open, checking the server's certificate against
// options.host. It works once per connection. Cancel returns without going through fail, so the
// TLS objects then stay until Close frees them.
LProcessResult ProcessStartTLS(LProgressDialog& dialog, LIPSocketTCP& socket,
                               const LIPSocketTCP::TLSOptions& options, int timeoutMs) {
    socket.m_lastError.clear();
    if (!socket.IsOpen() || socket.IsSecure())
        return LProcessResult::kFailed;
    // Bytes still pending arrived in the clear. Left there, ProcessRecvLine would later hand them
    // out as if they had come through TLS.
    if (!socket.m_pending.empty()) {
        socket.m_lastError = "the server sent data before the TLS handshake";
        LTRACE("ProcessStartTLS(LIPSocketTCP) clear bytes before the handshake");
        return LProcessResult::kFailed;
    }
    // A failed start leaves a plain socket, which the caller closes.
    const auto fail = [&](std::string why) {
        // Both free functions accept null, so this serves failures at any stage. Resetting the
        // pointers keeps Close from freeing them again.
        SSL_free(socket.m_ssl);
        SSL_CTX_free(socket.m_context);
        socket.m_ssl = nullptr;
        socket.m_context = nullptr;
        socket.m_lastError = std::move(why);
        LTRACE("ProcessStartTLS(LIPSocketTCP) %s", socket.m_lastError.c_str());
        return LProcessResult::kFailed;
    };
    socket.m_context = SSL_CTX_new(TLS_client_method());
    if (!socket.m_context)
        return fail(OpenSSLErrorText());
    SSL_CTX_set_min_proto_version(socket.m_context, TLS1_2_VERSION);
    // With SSL_VERIFY_PEER a certificate that does not verify ends the handshake, so no data is
    // exchanged after it.
    SSL_CTX_set_verify(socket.m_context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_verify_paths(socket.m_context);
    // The file's authorities are added to the system's, not used in their place.
    if (!options.caFile.empty() &&
        SSL_CTX_load_verify_locations(socket.m_context, options.caFile.c_str(), nullptr) != 1)
        return fail("the trusted certificates in \"" + options.caFile + "\" cannot be read");
    socket.m_ssl = SSL_new(socket.m_context);
    if (!socket.m_ssl)
        return fail(OpenSSLErrorText());
    // Lets a repeated SSL_write pass the same bytes from a different address.
    SSL_set_mode(socket.m_ssl, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    BIO* bio = BIO_new(NoSignalMethod());
    if (!bio)
        return fail(OpenSSLErrorText());
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(socket.m_fd)));
    // The one BIO serves both directions, and the SSL object now owns it.
    SSL_set_bio(socket.m_ssl, bio, bio);
    // A certificate for an address names the address; one for a name names the name, which the
    // server also hears (SNI) so that it can pick the certificate.
    X509_VERIFY_PARAM* check = SSL_get0_param(socket.m_ssl);
    // A wildcard must be a whole label: "*" is accepted, "f*" is not.
    X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // This call succeeds only for a numeric address, so it also decides which kind of check
    // applies; a name falls through to the host check.
    if (X509_VERIFY_PARAM_set1_ip_asc(check, options.host.c_str()) != 1) {
        if (options.host.empty() ||
            X509_VERIFY_PARAM_set1_host(check, options.host.c_str(), 0) != 1)
            return fail("no server name to check the certificate against");
        SSL_set_tlsext_host_name(socket.m_ssl, options.host.c_str());
    }
    const LDeadline deadline(timeoutMs);
    for (;;) {
        ERR_clear_error();
        // On a non-blocking socket the handshake takes several calls, each going on where the last
        // one stopped.
        const int done = SSL_connect(socket.m_ssl);
        if (done == 1)
            return LProcessResult::kDone;
        LIPSocketTCP::Io direction;
        switch (SSL_get_error(socket.m_ssl, done)) {
        case SSL_ERROR_WANT_READ:
            direction = LIPSocketTCP::Io::kWouldRead;
            break;
        case SSL_ERROR_WANT_WRITE:
            direction = LIPSocketTCP::Io::kWouldWrite;
            break;
        default: {
            // A rejected certificate has a verification result that says more than the general
            // error text. X509_V_OK here means the failure lay elsewhere.
            const long verified = SSL_get_verify_result(socket.m_ssl);
            std::string why = verified != X509_V_OK
                                  ? std::string(X509_verify_cert_error_string(verified))
                                  : OpenSSLErrorText();
            return fail(why);
        }
        }
        if (dialog.IsCancelled())
            return LProcessResult::kCancelled;
        const int left = deadline.Left();
        if (left <= 0)
            return fail("the TLS handshake timed out");
        if (socket.WaitFor(dialog, direction, left) == LWaitResult::kCancelled)
            return LProcessResult::kCancelled;
    }
}

} // namespace sonetto
