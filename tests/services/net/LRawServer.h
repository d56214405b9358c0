#pragma once
// A listening socket on 127.0.0.1 (port 0) whose one connection a script of the test serves on a
// thread of its own: for peers that misbehave on purpose (endless lines, silence, closing
// mid-reply), which no real server does.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <thread>

namespace sonetto::test {

class LRawServer {
public:
    // `serve` runs on the accepted connection; it is closed when it returns. With `accept` false
    // nothing is accepted (the backlog fills).
    explicit LRawServer(std::function<void(int fd)> serve, int backlog = 4, bool accept = true) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, backlog);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        if (accept)
            m_thread = std::thread([this, serve = std::move(serve)] {
                const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0)
                    return;
                serve(fd);
                ::close(fd);
            });
    }
    ~LRawServer() {
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listen);
    }
    LRawServer(const LRawServer&) = delete;
    LRawServer& operator=(const LRawServer&) = delete;

    uint16_t Port() const { return m_port; }
    std::string HostText() const { return "127.0.0.1:" + std::to_string(m_port); }
    // Joins the serving thread (it has ended once this returns).
    void Join() {
        if (m_thread.joinable())
            m_thread.join();
    }

    static void Send(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
    }
    // Reads until the peer closes (or `limit` bytes); what came.
    static std::string ReadAll(int fd, size_t limit = 1 << 20) {
        std::string got;
        char buffer[4096];
        ssize_t n;
        while (got.size() < limit && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            got.append(buffer, static_cast<size_t>(n));
        return got;
    }

private:
    int m_listen = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
};

} // namespace sonetto::test
