// The editor as a user starts it: a real X server (Xvfb), the real program, a second start that
// hands its file over, and a screenshot that shows the windows were drawn.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/LTempDir.h"
#include "support/LXvfb.h"

namespace sonetto {
namespace {

using test::LRunningProgram;
using test::LTempDir;
using test::LXvfb;
using test::RunProgram;

// Sets environment variables for the test's life.
class LEnvironment {
public:
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        m_saved.push_back({name, old ? old : "", old != nullptr});
        setenv(name, value.c_str(), 1);
    }
    ~LEnvironment() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            it->had ? setenv(it->name, it->value.c_str(), 1) : unsetenv(it->name);
    }

private:
    struct Saved {
        const char* name;
        std::string value;
        bool had;
    };
    std::vector<Saved> m_saved;
};

// Counts the pixels of one colour in a screenshot of the whole screen.
long CountColour(const std::string& png, uint8_t r, uint8_t g, uint8_t b) {
    std::string rgb;
    if (RunProgram({"convert", png, "-depth", "8", "rgb:-"}, &rgb) != 0)
        return -1;
    long count = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (uint8_t(rgb[i]) == r && uint8_t(rgb[i + 1]) == g && uint8_t(rgb[i + 2]) == b)
            ++count;
    return count;
}

TEST(EditorRun, StartsUnderXvfbAndASecondStartHandsItsFileOver) {
    ASSERT_TRUE(test::HaveProgram("Xvfb") && test::HaveProgram("xdotool") &&
                test::HaveProgram("convert"))
        << "scripts/packages.txt installs xvfb, xdotool and imagemagick";
    LXvfb x;
    ASSERT_FALSE(x.Display().empty());
    LTempDir home;
    mkdir(home.File("run").c_str(), 0700);
    LEnvironment env;
    env.Set("DISPLAY", x.Display());
    env.Set("QT_QPA_PLATFORM", "xcb");
    env.Set("XDG_CONFIG_HOME", home.File("config"));
    env.Set("XDG_DATA_HOME", home.File("data"));
    env.Set("XDG_RUNTIME_DIR", home.File("run"));
    env.Set("SONETTO_TRACE", "1");

    const std::string log = home.File("first.log");
    LRunningProgram first({"sh", "-c", "exec \"$0\" 2>\"$1\"", SONETTO_EDITOR_PROGRAM, log});
    std::string windows;
    ASSERT_EQ(RunProgram({"timeout", "20", "xdotool", "search", "--sync", "--name", "^Sonetto$"},
                         &windows),
              0)
        << "the main window did not appear";

    // The second start ends at once and the first one gets the file.
    const std::string song = home.File("song.wav");
    std::string output;
    EXPECT_EQ(RunProgram({"timeout", "20", SONETTO_EDITOR_PROGRAM, song}, &output), 0);
    EXPECT_EQ(output, "");
    std::string trace;
    for (int i = 0; i < 100 && trace.find("main hand-over 1044 " + song) == std::string::npos;
         ++i) {
        usleep(50000);
        const auto bytes = test::ReadFileBytes(log);
        trace.assign(bytes.begin(), bytes.end());
    }
    EXPECT_NE(trace.find("main hand-over 1044 " + song), std::string::npos) << trace;

    // The screen shows the splash picture's wave line in its green.
    const std::string shot = home.File("shot.png");
    ASSERT_EQ(RunProgram({"import", "-display", x.Display(), "-window", "root", shot}), 0);
    EXPECT_GT(CountColour(shot, 0x66, 0xff, 0x66), 100);

    first.Signal(SIGTERM);
    first.Wait();
}

} // namespace
} // namespace sonetto
