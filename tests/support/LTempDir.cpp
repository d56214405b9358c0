/*
 * Gives tests a scratch folder, whole-file reading and writing, and child programs run without a
 * shell. A running program owns a process id and, when capturing, the read end of a pipe.
 * WaitForLine gathers output in a buffer while the program runs; Wait hands over that buffer,
 * drains the pipe and then collects the exit status. RunProgram is the two steps of starting and
 * waiting in one call.
 */
#include "support/LTempDir.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

namespace sonetto::test {

LTempDir::LTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/sonetto-test-XXXXXX";
    // mkdtemp writes the unique name over the X characters in place, so the pattern must be a
    // writable string.
    if (!mkdtemp(pattern.data()))
        std::abort();
    m_path = pattern;
}

LTempDir::~LTempDir() {
    // With an error code given, a failed removal is reported there instead of thrown out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

LRunningProgram::LRunningProgram(const std::vector<std::string>& argv, bool captureOutput) {
    if (argv.empty())
        return;
    std::vector<char*> args;
    // The pointers borrow from argv, which stays alive until the spawn call returns.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    // Close-on-exec keeps both pipe ends out of the child; the duplicate made on its standard
    // output does not carry the flag and stays open.
    if (captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captureOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (captureOutput) {
        // The parent must drop its write end, or reading would never see the end of the output.
        close(pipeFds[1]);
        if (spawned == 0)
            m_outputFd = pipeFds[0];
        else
            close(pipeFds[0]);
    }
    if (spawned == 0)
        m_pid = pid;
}

LRunningProgram::~LRunningProgram() {
    if (m_pid > 0 || m_outputFd >= 0)
        Wait();
}

bool LRunningProgram::WaitForLine(const std::string& line, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Starts at the beginning of the buffer, so a line that came during an earlier call still
    // matches. It then moves past each finished line and stays at the start of a partial one:
    // "rea" followed by "dy\n" is compared as "ready".
    size_t searched = 0;
    for (;;) {
        // Whole lines only: each ends in a newline.
        size_t end;
        while ((end = m_read.find('\n', searched)) != std::string::npos) {
            if (m_read.compare(searched, end - searched, line) == 0)
                return true;
            searched = end + 1;
        }
        if (m_outputFd < 0)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{m_outputFd, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the deadline check above decides
        // whether to give up.
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = read(m_outputFd, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        m_read.append(chunk, static_cast<size_t>(n));
    }
}

void LRunningProgram::Signal(int signal) {
    if (m_pid > 0)
        kill(m_pid, signal);
}

int LRunningProgram::Wait(std::string* output) {
    if (output)
        *output = m_read;
    m_read.clear();
    if (m_outputFd >= 0) {
        // Read to the end first: a program blocked on a full pipe would never exit.
        char chunk[65536];
        ssize_t n;
        while ((n = read(m_outputFd, chunk, sizeof chunk)) > 0)
            if (output)
                output->append(chunk, static_cast<size_t>(n));
        close(m_outputFd);
        m_outputFd = -1;
    }
    if (m_pid <= 0)
        return -1;
    int status = 0;
    const pid_t pid = m_pid;
    // Forgotten before the wait, so a second Wait returns -1 and Signal cannot reach a process id
    // that has already been collected.
    m_pid = -1;
    if (waitpid(pid, &status, 0) < 0)
        return -1;
    // A program ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const std::vector<std::string>& argv, std::string* output) {
    // Without an output string nothing is captured, and the program writes to the test's own
    // standard output.
    LRunningProgram program(argv, output != nullptr);
    return program.Wait(output);
}

bool HaveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // With "/a:/b" the folders start at 0 and 3; the last one ends at the string's length, which
    // puts start beyond it and ends the loop.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace sonetto::test
