// The editor as a user starts it: a real X server (Xvfb), the real program, a second start that
// hands its file over, and a screenshot that shows the windows were drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/LTempDir.h"
#include "support/LTestAlsa.h"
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

// The 16-bit samples of a WAV file as sox reads them; empty when it cannot.
std::vector<int16_t> Samples(const std::string& wav) {
    std::string raw;
    if (RunProgram({"sox", "-V1", wav, "-t", "raw", "-e", "signed-integer", "-b", "16", "-"},
                   &raw) != 0)
        return {};
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

// True once the file holds more than `header` bytes (a WAV file's header by default).
bool WaitForFile(const std::string& path, int milliseconds, off_t header = 44) {
    for (int waited = 0; waited < milliseconds; waited += 50) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && st.st_size > header)
            return true;
        usleep(50000);
    }
    return false;
}

// A private X server, a fresh home for the settings, data and runtime folders, and the tools the
// tests drive the editor with.
class EditorRun : public ::testing::Test {
protected:
    EditorRun() {
        mkdir(home.File("run").c_str(), 0700);
        env.Set("DISPLAY", x.Display());
        env.Set("QT_QPA_PLATFORM", "xcb");
        env.Set("XDG_CONFIG_HOME", home.File("config"));
        env.Set("XDG_DATA_HOME", home.File("data"));
        env.Set("XDG_RUNTIME_DIR", home.File("run"));
    }
    struct Server : LXvfb {
        bool Ready() const {
            return !Display().empty() && test::HaveProgram("xdotool") &&
                   test::HaveProgram("convert") && test::HaveProgram("sox");
        }
    } x;
    LTempDir home;
    LEnvironment env;
    // The editor's sound devices (it plays after edits): the tests' own ALSA configuration.
    test::LTestAlsa alsa;

    // The main window's id, once it shows.
    std::string WaitForMainWindow() {
        std::string id;
        EXPECT_EQ(RunProgram({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible",
                              "--name", "^Sonetto"},
                             &id),
                  0)
            << "the main window did not appear";
        return id.substr(0, id.find('\n'));
    }
    static void Xdo(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        EXPECT_EQ(RunProgram(args), 0);
        usleep(150000);
    }
    // Keys typed before a dialog has the focus would go to the main window, so each step waits
    // for its dialog to be shown (a loaded machine may take seconds to open one).
    static void WaitForWindow(const std::string& title) {
        EXPECT_EQ(RunProgram({"timeout", "30", "xdotool", "search", "--sync", "--onlyvisible",
                              "--name", title}),
                  0)
            << title;
        usleep(200000);
    }
    static void SaveAs(const std::string& path) {
        Xdo({"key", "alt+f"});
        Xdo({"key", "a"});
        WaitForWindow("^Save Audio File As$");
        Xdo({"type", "--delay", "5", path});
        Xdo({"key", "Return"});
        // A ".wav" save asks for the file's format next: OK takes the one offered (16-bit PCM of
        // the document).
        WaitForWindow("^Select Wave File Format$");
        Xdo({"key", "Return"});
        EXPECT_TRUE(WaitForFile(path, 30000)) << path;
        usleep(300000);
    }
};

TEST_F(EditorRun, StartsUnderXvfbAndASecondStartHandsItsFileOver) {
    ASSERT_TRUE(x.Ready()) << "scripts/packages.txt installs xvfb, xdotool, imagemagick, sox";
    env.Set("SONETTO_TRACE", "1");

    const std::string log = home.File("first.log");
    LRunningProgram first({"sh", "-c", "exec \"$0\" 2>\"$1\"", SONETTO_EDITOR_PROGRAM, log});
    std::string windows;
    ASSERT_EQ(RunProgram({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                          "^Sonetto"},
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

// A new user's first session: open a WAV file, see its waveform, select with the mouse, cut,
// save, undo, save again, and find the right samples in both files.
TEST_F(EditorRun, OpensSelectsCutsUndoesAndSavesAWaveFile) {
    ASSERT_TRUE(x.Ready()) << "scripts/packages.txt installs xvfb, xdotool, imagemagick, sox";
    const std::string input = home.File("sweep.wav");
    ASSERT_EQ(RunProgram({"sox", "-V1", "-n", "-r", "8000", "-c", "1", "-b", "16", input, "synth",
                          "2", "sine", "200-1500", "vol", "0.8"}),
              0);
    const std::vector<int16_t> original = Samples(input);
    ASSERT_EQ(original.size(), 16000u);

    // "-runedit" with a file: no splash over the window.
    LRunningProgram editor({SONETTO_EDITOR_PROGRAM, input, "-runedit"});
    const std::string id = WaitForMainWindow();
    ASSERT_FALSE(id.empty());
    // The drawing threads fill their columns in the background: look until the waveform shows.
    const std::string shot = home.File("opened.png");
    long drawn = 0;
    for (int tries = 0; tries < 40 && drawn <= 5000; ++tries) {
        usleep(250000);
        ASSERT_EQ(RunProgram({"import", "-display", x.Display(), "-window", "root", shot}), 0);
        drawn = CountColour(shot, 102, 255, 102);
    }
    EXPECT_GT(drawn, 5000) << "no waveform on the screen";

    std::string geometry;
    ASSERT_EQ(RunProgram({"xdotool", "getwindowgeometry", id}, &geometry), 0);
    int w = 0, h = 0;
    const size_t at = geometry.find("Geometry: ");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &w, &h), 2);
    // Drag across the middle of the main wave view.
    const std::string y = std::to_string(h * 6 / 10);
    Xdo({"mousemove", "--window", id, std::to_string(w * 3 / 10), y});
    Xdo({"mousedown", "1"});
    Xdo({"mousemove", "--window", id, std::to_string(w * 4 / 10), y});
    Xdo({"mousemove", "--window", id, std::to_string(w * 5 / 10), y});
    Xdo({"mouseup", "1"});
    Xdo({"key", "ctrl+x"});
    const std::string cut = home.File("cut.wav");
    SaveAs(cut);
    Xdo({"key", "ctrl+z"});
    const std::string undone = home.File("undone.wav");
    SaveAs(undone);

    // The cut file lacks one range of the original; the undone one is the original.
    const std::vector<int16_t> afterCut = Samples(cut);
    ASSERT_LT(afterCut.size(), original.size());
    ASSERT_GT(afterCut.size(), original.size() / 2);
    const size_t removed = original.size() - afterCut.size();
    size_t s = 0;
    while (s < afterCut.size() && afterCut[s] == original[s])
        ++s;
    EXPECT_GT(s, original.size() / 10); // the cut began well inside the file
    EXPECT_TRUE(std::equal(afterCut.begin() + long(s), afterCut.end(),
                           original.begin() + long(s + removed)));
    EXPECT_EQ(Samples(undone), original);

    editor.Signal(SIGTERM);
    editor.Wait();
}

// A new user binds Ctrl+Alt+J to a macro in File > Settings..., uses it at once and saves the
// result: the macro selected the whole file and silenced it.
TEST_F(EditorRun, AKeyBoundInTheSettingsRunsItsMacro) {
    ASSERT_TRUE(x.Ready()) << "scripts/packages.txt installs xvfb, xdotool, imagemagick, sox";
    const std::string input = home.File("tone.wav");
    ASSERT_EQ(RunProgram({"sox", "-V1", "-n", "-r", "8000", "-c", "1", "-b", "16", input, "synth",
                          "1", "sine", "440", "vol", "0.5"}),
              0);
    const std::vector<int16_t> original = Samples(input);
    ASSERT_EQ(original.size(), 8000u);

    LRunningProgram editor({SONETTO_EDITOR_PROGRAM, input, "-runedit"});
    const std::string id = WaitForMainWindow();
    ASSERT_FALSE(id.empty());
    // File > Settings... is the item above Exit: from the top of the menu, up twice.
    Xdo({"key", "alt+f"});
    Xdo({"key", "Up"});
    Xdo({"key", "Up"});
    Xdo({"key", "Return"});
    WaitForWindow("^Settings$");
    // The Keys page; its list has the focus, so Tab reaches Add.
    Xdo({"key", "ctrl+Tab"});
    Xdo({"key", "ctrl+Tab"});
    Xdo({"key", "Tab"});
    Xdo({"key", "space"});
    WaitForWindow("^Press Key$");
    Xdo({"key", "ctrl+alt+j"});
    // "Select Keys/Macros" opens with the focus on its Add.
    WaitForWindow("^Select Keys/Macros$");
    Xdo({"key", "space"});
    WaitForWindow("^Add Command$");
    Xdo({"key", "space"}); // "Select All"
    for (int i = 0; i < 3; ++i)
        Xdo({"key", "ctrl+Down"});
    Xdo({"key", "ctrl+space"}); // and "Silence Selected Region"
    Xdo({"key", "Return"});
    usleep(300000);
    Xdo({"key", "Return"}); // OK of "Select Keys/Macros"
    usleep(300000);
    Xdo({"key", "Return"}); // OK of the sheet, which saves the keys
    const std::string keys = home.File("data") + "/Halvorn Sonics/Sonetto/Current/keys.dat";
    EXPECT_TRUE(WaitForFile(keys, 10000, 0)) << keys;
    const std::vector<uint8_t> expected = {0, 0x4A, 0, 3, 0, 2, 0xD7, 0x07, 0, 0, 0xDE, 0x07, 0, 0};
    EXPECT_EQ(test::ReadFileBytes(keys), expected) << "Ctrl+Alt+J: 2007, 2014";
    // There is no window manager to give the focus back to the main window when the sheet goes.
    Xdo({"windowfocus", "--sync", id});

    Xdo({"key", "ctrl+alt+j"});
    const std::string silenced = home.File("silenced.wav");
    SaveAs(silenced);
    const std::vector<int16_t> samples = Samples(silenced);
    EXPECT_EQ(samples.size(), original.size());
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; }));

    editor.Signal(SIGTERM);
    editor.Wait();
}

} // namespace
} // namespace sonetto
