#pragma once
// A fresh folder for one test, removed with everything in it when the test ends.

#include <cstdint>
#include <string>
#include <vector>

namespace sonetto::test {

class LTempDir {
public:
    LTempDir();
    ~LTempDir();
    LTempDir(const LTempDir&) = delete;
    LTempDir& operator=(const LTempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A program started with an argument vector (no shell) that runs while the test goes on.
class LRunningProgram {
public:
    // Starts the program (found on PATH); its standard output is kept when `captureOutput`.
    explicit LRunningProgram(const std::vector<std::string>& argv, bool captureOutput = false);
    // Waits for the program if Wait was not called.
    ~LRunningProgram();
    LRunningProgram(const LRunningProgram&) = delete;
    LRunningProgram& operator=(const LRunningProgram&) = delete;

    bool Started() const { return m_pid > 0; }

    // With captured output: reads until a whole line equal to `line` has come (true), the output
    // ends or the time runs out (false). What was read stays part of Wait's output.
    bool WaitForLine(const std::string& line, int timeoutMs);
    // Sends a signal to the program while it runs.
    void Signal(int signal);
    // Waits for the end and returns the exit status, or -1 when the program could not be started
    // or did not exit normally; the captured standard output goes to `output` when given.
    int Wait(std::string* output = nullptr);

private:
    int m_pid = -1;
    int m_outputFd = -1;
    std::string m_read; // output read by WaitForLine
};

// Runs a program with an argument vector (no shell) and returns its exit status, or -1 when it
// could not be started; standard output is kept in `output` when given.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// True when the program is found on PATH.
bool HaveProgram(const std::string& name);

} // namespace sonetto::test
