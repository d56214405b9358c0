#pragma once
// An outside program started with an argument vector (posix_spawn, never a shell), so no file
// name can change what runs. The child gets standard input, output and error as asked (the null
// device, a pipe to this process, or this process's own), no other descriptor of this process,
// the default signal handling and a process group of its own (a Ctrl-C on the terminal reaches
// this program, which then ends the child itself). A child still running when its object goes is
// killed and reaped, so no program outlives the step that started it.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace sonetto {

class LChildProgram {
public:
    enum class Stream { Null, Pipe, Inherit };

    LChildProgram() = default;
    ~LChildProgram();
    LChildProgram(const LChildProgram&) = delete;
    LChildProgram& operator=(const LChildProgram&) = delete;

    // Starts arguments[0] (a path, or a name looked up on PATH) with the arguments. False when
    // it cannot be started (no such program, not executable); nothing is left running then.
    bool Start(const std::vector<std::string>& arguments, Stream input = Stream::Null,
               Stream output = Stream::Null, Stream error = Stream::Null);

    // The write end of the child's standard input (Stream::Pipe), -1 otherwise or once closed.
    int InputFd() const { return m_input; }
    // The read end of its standard output (Stream::Pipe), -1 otherwise or once closed.
    int OutputFd() const { return m_output; }
    // The read end of its standard error (Stream::Pipe), -1 otherwise or once closed.
    int ErrorFd() const { return m_error; }
    // Writes all bytes to the child's input; false when it has closed its end or the write fails.
    // A reader that has gone never raises SIGPIPE in this process. Once the pipe is full, the
    // write waits for room with `whileFull`, which returns false to give the rest up (a cancel);
    // without it the write waits until the child reads.
    bool WriteInput(const void* bytes, size_t count, const std::function<bool()>& whileFull = {});
    void CloseInput();
    void CloseOutput();
    void CloseError();

    // A descriptor that becomes readable when the child ends (a process descriptor), for
    // LProgressDialog::WaitHandle; -1 where the system has none (then poll with TryReap).
    int ExitHandle() const { return m_pidfd; }
    // Collects the child's end if it has ended; true when it has (now or before).
    bool TryReap();
    // Waits up to `milliseconds` for the child to end; true when it has.
    bool WaitForExit(int milliseconds);
    // Kills the child (SIGKILL) and waits for it.
    void Kill();

    bool IsRunning() const { return m_pid > 0 && !m_ended; }
    bool HasEnded() const { return m_ended; }
    // The exit code, or -1 when it was ended by a signal or has not ended.
    int ExitCode() const { return m_exitCode; }
    bool Succeeded() const { return m_ended && m_exitCode == 0; }
    // The signal that ended it, 0 when it exited (or has not ended, or was killed by Kill).
    int TermSignal() const { return m_signal; }
    pid_t Pid() const { return m_pid; }

private:
    void Collect(int status);

    pid_t m_pid = -1;
    int m_pidfd = -1;
    int m_input = -1;
    int m_output = -1;
    int m_error = -1;
    bool m_ended = false;
    int m_exitCode = -1;
    int m_signal = 0;
};

} // namespace sonetto
