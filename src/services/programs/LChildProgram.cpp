/*
 * Starts an outside program with posix_spawn, feeds its input and records how it ended. Start sets
 * up the streams, gives the child its ends and keeps the other ends and the pid in the object;
 * writing, waiting and killing then work on those members. The end is recorded by TryReap or Kill,
 * and m_ended marks it. After that the pid is neither waited for nor signalled, since the system
 * may give the number to another process.
 */
#include "programs/LChildProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "base/LTrace.h"

extern char** environ;

namespace sonetto {

namespace {

// Setting -1 makes a second close harmless and lets InputFd, OutputFd and ErrorFd report a closed
// end.
void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Gives -1 when the system headers lack the call or the running kernel refuses it; WaitForExit
// then falls back to short sleeps.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#else
    (void)pid;
#endif
    return -1;
}

// The descriptor the child gets for a stream, and the end this process keeps.
struct StreamEnds {
    // Stays -1 for Inherit: Start then adds no dup2, and the child keeps this process's own
    // stream.
    int child = -1;
    int parent = -1;
};

// `childReads` is seen from the child: for input it gets the read end fds[0] and this process
// keeps fds[1]; for output and error it is the reverse.
bool MakeStream(LChildProgram::Stream stream, bool childReads, StreamEnds& ends) {
    switch (stream) {
    case LChildProgram::Stream::Inherit:
        return true;
    case LChildProgram::Stream::Null:
        ends.child = ::open("/dev/null", (childReads ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
        return ends.child >= 0;
    case LChildProgram::Stream::Pipe: {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        ends.child = childReads ? fds[0] : fds[1];
        ends.parent = childReads ? fds[1] : fds[0];
        return true;
    }
    }
    return false;
}

} // namespace

// A child that has ended but was not collected still counts as running here, so Kill is called and
// its waitpid clears the zombie.
LChildProgram::~LChildProgram() {
    CloseInput();
    CloseOutput();
    CloseError();
    if (IsRunning())
        Kill();
    if (m_pidfd >= 0)
        ::close(m_pidfd);
}

bool LChildProgram::Start(const std::vector<std::string>& arguments, Stream input, Stream output,
                          Stream error) {
    // m_pid is not reset when a child ends, so an object that has run one refuses another. After a
    // failed start it is still -1 and Start may be called again.
    if (m_pid > 0 || arguments.empty() || arguments[0].empty())
        return false;
    StreamEnds in, out, err;
    if (!MakeStream(input, true, in) || !MakeStream(output, false, out) ||
        !MakeStream(error, false, err)) {
        // Traced before the closes below, which could change errno.
        LTRACE("LChildProgram::Start cannot make the streams: %s", std::strerror(errno));
        for (StreamEnds* ends : {&in, &out, &err}) {
            CloseFd(ends->child);
            CloseFd(ends->parent);
        }
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in.child >= 0)
        posix_spawn_file_actions_adddup2(&actions, in.child, 0);
    if (out.child >= 0)
        posix_spawn_file_actions_adddup2(&actions, out.child, 1);
    if (err.child >= 0)
        posix_spawn_file_actions_adddup2(&actions, err.child, 2);
    // Whatever else this process has open (documents, sockets, the settings lock) stays here.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Blocked and ignored signals pass through exec, so both are reset; a signal blocked in this
    // thread would otherwise stay blocked in the program.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                              POSIX_SPAWN_SETPGROUP);

    std::vector<char*> argv;
    // The pointers lead into `arguments`, which outlives the spawn call.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const bool byPath = arguments[0].find('/') != std::string::npos;
    const int started =
        byPath ? posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ)
               : posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child has its own copies now. If this process kept the write end of the output pipe, its
    // reader would never see end of file.
    CloseFd(in.child);
    CloseFd(out.child);
    CloseFd(err.child);
    // posix_spawn returns the error number instead of setting errno, hence strerror(started).
    if (started != 0) {
        LTRACE("LChildProgram::Start cannot start %s: %s", arguments[0].c_str(),
               std::strerror(started));
        CloseFd(in.parent);
        CloseFd(out.parent);
        CloseFd(err.parent);
        return false;
    }
    m_pid = pid;
    m_input = in.parent;
    m_output = out.parent;
    m_error = err.parent;
    m_pidfd = OpenPidFd(pid);
    return true;
}

bool LChildProgram::WriteInput(const void* bytes, size_t count,
                               const std::function<bool()>& whileFull) {
    if (m_input < 0)
        return false;
    // SIGPIPE is held back for this thread while writing; one raised by a write to a reader that
    // has gone is taken off again, so the program is not ended by it.
    sigset_t pipeSet, previous, pending;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &previous);
    sigpending(&pending);
    // A SIGPIPE that was already pending did not come from this write and must not be taken off
    // below.
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;

    const auto* p = static_cast<const uint8_t*>(bytes);
    bool ok = true;
    while (count > 0) {
        const ssize_t n = ::write(m_input, p, count);
        if (n >= 0) {
            // A pipe may take only part: of 100000 bytes with 65536 written, the loop goes on with
            // the remaining 34464.
            p += n;
            count -= static_cast<size_t>(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        // Reached only when the caller has made InputFd() non-blocking; Start creates blocking
        // pipes, on which write itself waits.
        if (errno == EAGAIN) {
            // A non-blocking input that is full.
            if (whileFull) {
                if (whileFull())
                    continue;
            } else {
                pollfd room{m_input, POLLOUT, 0};
                if (::poll(&room, 1, -1) >= 0 || errno == EINTR)
                    continue;
            }
        }
        ok = false;
        break;
    }
    // This must happen before the old mask comes back, or the pending SIGPIPE would be delivered
    // at that moment. The zero timeout keeps it from waiting if there is none.
    if (!ok && errno == EPIPE && !wasPending) {
        const timespec zero{0, 0};
        while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

void LChildProgram::CloseInput() {
    CloseFd(m_input);
}

void LChildProgram::CloseOutput() {
    CloseFd(m_output);
}

void LChildProgram::CloseError() {
    CloseFd(m_error);
}

// Exit with code 3 gives m_exitCode 3 and m_signal 0; an end by signal 11 gives -1 and 11.
void LChildProgram::Collect(int status) {
    m_ended = true;
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (m_signal)
        LTRACE("LChildProgram ended by signal %d", m_signal);
}

// False also when nothing was started. WNOHANG makes waitpid return 0 while the child runs, so
// this does not block.
bool LChildProgram::TryReap() {
    if (m_pid <= 0)
        return false;
    if (m_ended)
        return true;
    int status = 0;
    pid_t r;
    do
        r = ::waitpid(m_pid, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == m_pid) {
        Collect(status);
        return true;
    }
    if (r < 0) {
        // Reaped elsewhere (a SIGCHLD handler that waits for everything): its status is lost.
        LTRACE("LChildProgram::TryReap waitpid failed: %s", std::strerror(errno));
        m_ended = true;
        m_exitCode = -1;
        return true;
    }
    return false;
}

// The end is tested before the time, so 0 milliseconds still makes one check.
bool LChildProgram::WaitForExit(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (!TryReap()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        if (m_pidfd >= 0) {
            // Waking up only means the child may have ended; the loop goes back to TryReap to
            // collect it. Without a process descriptor, 25 ms left is slept in steps of at most 10
            // ms.
            pollfd p{m_pidfd, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left));
        } else {
            ::usleep(static_cast<useconds_t>(std::min<long long>(left, 10) * 1000));
        }
    }
    return true;
}

void LChildProgram::Kill() {
    if (!IsRunning())
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    pid_t r;
    do
        r = ::waitpid(m_pid, &status, 0);
    while (r < 0 && errno == EINTR);
    if (r == m_pid)
        Collect(status);
    // Set after Collect to replace what it stored: once Kill has acted, Succeeded() is false even
    // if the child exited with 0 just before the signal.
    m_ended = true;
    m_exitCode = -1;
    m_signal = 0; // our own kill says nothing about the program
}

} // namespace sonetto
