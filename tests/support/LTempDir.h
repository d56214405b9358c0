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

// Runs a program with an argument vector (no shell) and returns its exit status, or -1 when it
// could not be started; standard output is kept in `output` when given.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// True when the program is found on PATH.
bool HaveProgram(const std::string& name);

} // namespace sonetto::test
