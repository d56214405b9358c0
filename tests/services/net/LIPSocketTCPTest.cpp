// The TCP line client against peers that behave and peers that do not: long lines, a close in the
// middle of a line, a connect that never completes, endless lines, streams of continuation lines,
// silence, and a peer that goes while we send.
#include <gtest/gtest.h>

#include <chrono>

#include "net/LIPSocketTCP.h"
#include "net/LSMTPReply.h"
#include "process/LHeadlessProgress.h"
#include "services/net/LRawServer.h"

namespace sonetto {
namespace {

using test::LRawServer;

LProcessResult Connect(LProgressDialog& dialog, LIPSocketTCP& socket, const LRawServer& server) {
    return ProcessConnect(dialog, socket, LIPAddress(server.HostText(), 25), true, 10000);
}

// Runs `body` inside an open headless progress window.
template <class Body> void InProgress(LHeadlessProgress& progress, Body body) {
    progress.Open(nullptr, [&](LProgressDialog& open) {
        body(open);
        return true;
    });
}

TEST(LIPSocketTCPTest, LongLinesAreCutAndTheirRestConsumed) {
    LRawServer server([](int fd) {
        LRawServer::Send(fd, std::string(300, 'x') + "\r\nsecond\n");
        LRawServer::Send(fd, "third without an end");
    });
    LHeadlessProgress progress;
    InProgress(progress, [&](LProgressDialog& dialog) {
        LIPSocketTCP socket;
        ASSERT_EQ(Connect(dialog, socket, server), LProcessResult::kDone);
        std::string line;
        ASSERT_EQ(ProcessRecvLine(dialog, line, 10000, socket), LProcessResult::kDone);
        EXPECT_EQ(line, std::string(259, 'x'));
        ASSERT_EQ(ProcessRecvLine(dialog, line, 10000, socket), LProcessResult::kDone);
        EXPECT_EQ(line, "second");
        // The peer closes in the middle of a line: that is no line, not an empty one.
        EXPECT_EQ(ProcessRecvLine(dialog, line, 10000, socket), LProcessResult::kFailed);
        EXPECT_EQ(line, "");
    });
}

// A peer that never answers the connect: the listen queue is full and no one accepts. Cancel is
// honoured at once, long before the time-out.
TEST(LIPSocketTCPTest, CancelOfAConnectThatNeverCompletes) {
    LRawServer server(nullptr, 0, false);
    // Fill the queue (a backlog of 0 still takes one connection, SYN cookies aside).
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const LIPAddress address(server.HostText(), 25);
        ::connect(fd, address.Address(), address.Length());
        fillers.push_back(fd);
    }
    // The cancel comes when the connect has started waiting (the condition, not a time).
    class CancelWhenWaiting final : public LHeadlessProgress {
    protected:
        int WaitForEvents(std::span<const int> handles, int milliseconds) override {
            if (!m_asked) {
                m_asked = true;
                RequestCancel();
            }
            return LHeadlessProgress::WaitForEvents(handles, milliseconds);
        }

    private:
        bool m_asked = false;
    } progress;
    LProcessResult result = LProcessResult::kDone;
    const auto start = std::chrono::steady_clock::now();
    InProgress(progress, [&](LProgressDialog& dialog) {
        LIPSocketTCP socket;
        result = ProcessConnect(dialog, socket, LIPAddress(server.HostText(), 25), false, 30000);
        EXPECT_FALSE(socket.IsOpen());
    });
    const auto took = std::chrono::steady_clock::now() - start;
    for (const int fd : fillers)
        ::close(fd);
    EXPECT_EQ(result, LProcessResult::kCancelled);
    // Nowhere near the 30 s time-out (a bound, not a measurement).
    EXPECT_LT(took, std::chrono::seconds(10));
}

TEST(LIPSocketTCPTest, HostilePeersFailByTheirDeadline) {
    struct Case {
        const char* name;
        std::function<void(int)> serve;
        int timeoutMs;
    };
    const Case cases[] = {
        {"endless line",
         [](int fd) {
             const std::string chunk(8192, 'a');
             for (int i = 0; i < 64; ++i)
                 LRawServer::Send(fd, chunk);
         },
         20000},
        {"1000 continuation lines",
         [](int fd) {
             std::string lines;
             for (int i = 0; i < 1000; ++i)
                 lines += "250-more\r\n";
             LRawServer::Send(fd, lines);
         },
         20000},
        {"close mid-reply", [](int fd) { LRawServer::Send(fd, "250-first\r\n250 sec"); }, 20000},
        // Silence: the reply's deadline ends it (short here; the exchange's own is 40 s).
        {"silence", [](int fd) { LRawServer::ReadAll(fd); }, 300},
    };
    for (const Case& c : cases) {
        LRawServer server(c.serve);
        LHeadlessProgress progress;
        InProgress(progress, [&](LProgressDialog& dialog) {
            LIPSocketTCP socket;
            ASSERT_EQ(Connect(dialog, socket, server), LProcessResult::kDone) << c.name;
            LSMTPReply reply;
            EXPECT_EQ(ProcessSMTPReply(dialog, socket, reply, c.timeoutMs), LProcessResult::kDone)
                << c.name;
            EXPECT_EQ(reply.code, 0) << c.name;
            socket.Close();
        });
    }
}

// A peer that closes while we send fails the send; without MSG_NOSIGNAL the editor would be ended
// by SIGPIPE here.
TEST(LIPSocketTCPTest, PeerClosingMidSendFailsTheSend) {
    LRawServer server([](int fd) {
        char byte;
        ::recv(fd, &byte, 1, 0);
        linger abort{1, 0}; // a reset, so the next send fails at once
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    });
    LHeadlessProgress progress;
    InProgress(progress, [&](LProgressDialog& dialog) {
        LIPSocketTCP socket;
        ASSERT_EQ(Connect(dialog, socket, server), LProcessResult::kDone);
        ASSERT_EQ(ProcessSendString(dialog, "x", 10000, socket), LProcessResult::kDone);
        server.Join();
        const std::string big(8 << 20, 'y');
        EXPECT_EQ(ProcessSendString(dialog, big, 10000, socket), LProcessResult::kFailed);
    });
}

TEST(LIPSocketTCPTest, RefusedAndInvalidAddressesFail) {
    LHeadlessProgress progress;
    InProgress(progress, [&](LProgressDialog& dialog) {
        LIPSocketTCP socket;
        EXPECT_EQ(ProcessConnect(dialog, socket, LIPAddress(), true, 1000),
                  LProcessResult::kFailed);
        // A port nobody listens on: refused at once.
        uint16_t closedPort = 0;
        {
            LRawServer gone(nullptr, 1, false);
            closedPort = gone.Port();
        }
        EXPECT_EQ(ProcessConnect(dialog, socket,
                                 LIPAddress("127.0.0.1:" + std::to_string(closedPort), 25), true,
                                 10000),
                  LProcessResult::kFailed);
    });
}

} // namespace
} // namespace sonetto
