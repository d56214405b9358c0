/*
 * Checks how a second start of the program passes its file to the one already running. The first
 * test covers the steps without processes, from arguments to messages and from a message to bytes.
 * The second covers the choice of folder, and the rest run real peer processes and compare the
 * lines they print. Tests that depend on the runtime folder hold a PrivateRuntime, whose variable
 * the peers inherit, so both sides meet at the same socket.
 */
#include "app/LSingleInstance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "support/LTempDir.h"

namespace sonetto {
namespace {

using test::LRunningProgram;
using test::LTempDir;

// Points XDG_RUNTIME_DIR at a private temporary folder while it lives.
class PrivateRuntime {
public:
    PrivateRuntime() {
        chmod(m_dir.Path().c_str(), 0700);
        // The value is copied because the pointer from getenv may no longer be valid after the
        // setenv below.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            m_old = old, m_had = true;
        setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
    }
    ~PrivateRuntime() {
        // m_had keeps a variable that was set but empty apart from one that was not set at all.
        if (m_had)
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    const LTempDir& Dir() const { return m_dir; }

private:
    LTempDir m_dir;
    std::string m_old;
    bool m_had = false;
};

TEST(SingleInstance, WhatASecondStartHandsOver) {
    const std::string cwd = std::filesystem::current_path().string();
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::pair<uint32_t, std::string>> sent;
    };
    // The option matches in either case, and without a file after it nothing is sent.
    const Case cases[] = {
        {{}, {}},
        {{"/music/a.wav", "b.wav"}, {{1044, "/music/a.wav"}}}, // other arguments are dropped
        {{"rel/a.wav"}, {{1044, cwd + "/rel/a.wav"}}},         // made absolute for the receiver
        {{"-Batch", "/x/b.wav", "c.wav"}, {{1045, "/x/b.wav"}}},
        {{"-batch"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<uint32_t, std::string>> sent;
        for (const auto& handOver : LSingleInstance::HandOversFor(c.arguments))
            sent.emplace_back(handOver.message, handOver.path);
        EXPECT_EQ(sent, c.sent) << testing::PrintToString(c.arguments);
    }
    // 1044 is 0x0414, so its four bytes come low byte first as 14 04 00 00. The path length 2
    // follows in the same form, then the path's bytes without a terminating zero.
    const auto bytes = LSingleInstance::Encode({1044, "ab"});
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x14, 0x04, 0, 0, 2, 0, 0, 0, 'a', 'b'}));
}

TEST(SingleInstance, RuntimeFolderMustBePrivate) {
    PrivateRuntime runtime;
    EXPECT_EQ(LSingleInstance::RuntimeFolder(), runtime.Dir().Path());
    // A folder others can reach is not used; a private one of our own in the temp folder is.
    chmod(runtime.Dir().Path().c_str(), 0755);
    LTempDir tmp;
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    const std::string fallback = LSingleInstance::RuntimeFolder();
    EXPECT_EQ(fallback, tmp.Path() + "/sonetto-" + std::to_string(getuid()));
    // The mask drops the file type bits, leaving only the permissions to compare.
    struct stat st {};
    ASSERT_EQ(stat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    if (oldTmp)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
    chmod(runtime.Dir().Path().c_str(), 0700);
}

// Two real processes: the first serves, the second hands its file over and ends.
TEST(SingleInstance, SecondStartHandsItsFileToTheFirst) {
    PrivateRuntime runtime;
    struct Case {
        std::vector<std::string> arguments;
        std::string received;
    };
    const Case cases[] = {
        {{"/music/song.wav", "-runedit"}, "1044 /music/song.wav"},
        {{"-batch", "/music/for batch.mp3"}, "1045 /music/for batch.mp3"},
    };
    for (const Case& c : cases) {
        LRunningProgram first({SONETTO_PEER_PROGRAM}, true);
        // The second process may only start once the first is listening, or it could become the
        // first itself.
        ASSERT_TRUE(first.WaitForLine("ready", 10000));
        std::vector<std::string> second{SONETTO_PEER_PROGRAM};
        second.insert(second.end(), c.arguments.begin(), c.arguments.end());
        std::string output;
        EXPECT_EQ(test::RunProgram(second, &output), 0);
        EXPECT_EQ(output, "handed-over\n");
        // The peer prints the message number, a space and the path. A path with spaces, as in the
        // second case, must arrive as one piece.
        EXPECT_TRUE(first.WaitForLine(c.received, 10000)) << c.received;
        std::string firstOutput;
        EXPECT_EQ(first.Wait(&firstOutput), 0);
        EXPECT_NE(firstOutput.find("activate\n"), std::string::npos);
    }
}

// A start during the first one's start-up waits for its window instead of becoming a second first.
TEST(SingleInstance, StartWaitsForTheFirstToFinishStarting) {
    PrivateRuntime runtime;
    LRunningProgram first({SONETTO_PEER_PROGRAM, "--hold-ms", "800"}, true);
    // Waiting for "first" rather than "ready" lets the second start fall inside the 800 ms hold.
    ASSERT_TRUE(first.WaitForLine("first", 10000));
    const auto begin = std::chrono::steady_clock::now();
    std::string output;
    EXPECT_EQ(test::RunProgram({SONETTO_PEER_PROGRAM, "/a/b.wav"}, &output), 0);
    EXPECT_EQ(output, "handed-over\n");
    // The clock starts a little after the hold does, so the limit is 500 ms and not the full 800.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(500));
    EXPECT_TRUE(first.WaitForLine("1044 /a/b.wav", 10000));
    EXPECT_EQ(first.Wait(), 0);
}

// A socket left behind by an instance that died is taken over by the next start.
TEST(SingleInstance, DeadSocketIsReplaced) {
    PrivateRuntime runtime;
    {
        LRunningProgram dead({SONETTO_PEER_PROGRAM}, true);
        ASSERT_TRUE(dead.WaitForLine("ready", 10000));
        // SIGKILL cannot be caught, so the process gets no chance to remove its socket file.
        dead.Signal(SIGKILL);
        dead.Wait();
    }
    // Without the leftover file the rest would only repeat an ordinary first start.
    ASSERT_TRUE(std::filesystem::exists(runtime.Dir().File("peer.socket")));
    LRunningProgram first({SONETTO_PEER_PROGRAM}, true);
    ASSERT_TRUE(first.WaitForLine("ready", 10000));
    std::string output;
    EXPECT_EQ(test::RunProgram({SONETTO_PEER_PROGRAM, "/x.wav"}, &output), 0);
    EXPECT_EQ(output, "handed-over\n");
    EXPECT_TRUE(first.WaitForLine("1044 /x.wav", 10000));
    EXPECT_EQ(first.Wait(), 0);
}

} // namespace
} // namespace sonetto
