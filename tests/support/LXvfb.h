#pragma once
// A private X server (Xvfb) on a free display for as long as the object lives, for the tests and
// benchmarks that run the editor as a user would. Display() is empty when none could be started.

#include <string>
#include <sys/types.h>

namespace sonetto::test {

class LXvfb {
public:
    // `screen` as Xvfb takes it ("1024x768x24").
    explicit LXvfb(const std::string& screen = "1024x768x24");
    ~LXvfb();
    LXvfb(const LXvfb&) = delete;
    LXvfb& operator=(const LXvfb&) = delete;

    // ":N", or empty.
    const std::string& Display() const { return m_display; }

private:
    void Launch(const std::string& screen);
    void Stop();

    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace sonetto::test
