#pragma once
// A small blocking-style TCP client for the line protocols (SMTP; later CDDB), run inside a long
// operation: every wait goes through the progress window (LProgressDialog::WaitHandle), so Cancel
// is honoured at once and the window stays responsive, and every operation has a deadline in
// milliseconds. The socket is non-blocking; TLS (OpenSSL) can be started on it at any point
// (STARTTLS) or right after the connect (SMTP on port 465), with the server's certificate checked
// against the system's authorities, or the file of the "Network"/"CAFile" setting, and its name.
//
// Results are those of every long operation: done, cancelled, failed (time-out, refused, closed,
// bad address, TLS failure). The caller chooses the message; LastError tells a TLS failure's
// reason. Nothing here raises SIGPIPE: a peer that closes while we send is a failed send.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/LIPAddress.h"
#include "process/LProcess.h"

struct ssl_st;
struct ssl_ctx_st;

namespace sonetto {

class LIPSocketTCP {
public:
    LIPSocketTCP() = default;
    ~LIPSocketTCP() { Close(); }
    LIPSocketTCP(const LIPSocketTCP&) = delete;
    LIPSocketTCP& operator=(const LIPSocketTCP&) = delete;

    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    bool IsSecure() const { return m_ssl != nullptr; }
    // Why the last TLS start failed ("certificate verify failed", ...); empty otherwise.
    const std::string& LastError() const { return m_lastError; }
    // Bytes received and not yet read as lines.
    size_t PendingBytes() const { return m_pending.size(); }

    // What a TLS start checks the server against.
    struct TLSOptions {
        std::string host;   // the name the certificate must carry (or the address it must hold)
        std::string caFile; // extra trusted authorities (PEM); empty for the system's only
    };

private:
    enum class Io { kDone, kWouldRead, kWouldWrite, kClosed, kFailed };
    Io ReadSome(char* buffer, size_t size, size_t& got);
    Io WriteSome(const char* bytes, size_t size, size_t& put);
    // What an SSL_read or SSL_write that returned `n` did.
    Io TLSResult(int n, size_t& moved);
    LWaitResult WaitFor(LProgressDialog& dialog, Io direction, int milliseconds);

    friend LProcessResult ProcessConnect(LProgressDialog&, LIPSocketTCP&, const LIPAddress&, bool,
                                         int);
    friend LProcessResult ProcessRecvLine(LProgressDialog&, std::string&, int, LIPSocketTCP&);
    friend LProcessResult ProcessSend(LProgressDialog&, const void*, size_t, int, LIPSocketTCP&);
    friend LProcessResult ProcessStartTLS(LProgressDialog&, LIPSocketTCP&, const TLSOptions&, int);

    int m_fd = -1;
    int m_waitFd = -1; // an epoll descriptor: readable when the socket is ready as asked
    uint32_t m_waitEvents = 0;
    ssl_ctx_st* m_context = nullptr;
    ssl_st* m_ssl = nullptr;
    std::string m_pending;
    std::string m_lastError;
};

// Connects (closing any socket still held), with TCP_NODELAY when asked. An invalid address fails
// without connecting. Trace "ProcessSocketConnect Time-Out" when the time runs out.
LProcessResult ProcessConnect(LProgressDialog& dialog, LIPSocketTCP& socket,
                              const LIPAddress& address, bool noDelay, int timeoutMs);

// One line (LLineSplitter.h: at most 259 characters kept, the line feed and carriage returns
// dropped). The peer closing before the line feed, more than 64 KiB without one, or the deadline
// passing fail; a line is never returned cut short by any of them.
LProcessResult ProcessRecvLine(LProgressDialog& dialog, std::string& line, int timeoutMs,
                               LIPSocketTCP& socket);

// Sends all bytes in pieces of at most 1024 bytes within the deadline.
LProcessResult ProcessSend(LProgressDialog& dialog, const void* bytes, size_t length, int timeoutMs,
                           LIPSocketTCP& socket);
LProcessResult ProcessSendString(LProgressDialog& dialog, std::string_view text, int timeoutMs,
                                 LIPSocketTCP& socket);

// Starts TLS as a client on the connected socket and checks the server's certificate. Bytes the
// peer sent before the handshake that have not been read yet fail the start: they came in the clear
// and must not be taken as if they came under TLS.
LProcessResult ProcessStartTLS(LProgressDialog& dialog, LIPSocketTCP& socket,
                               const LIPSocketTCP::TLSOptions& options, int timeoutMs);

} // namespace sonetto
