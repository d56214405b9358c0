// The editor as a user starts it: a real X server (Xvfb), the real program, a second start that
// hands its file over, and a screenshot that shows the document was drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/LSingleInstance.h"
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

// The first visible window whose title matches `pattern`, waited for (20 s at most); empty when
// none appeared.
std::string WaitForWindow(const std::string& pattern) {
    std::string ids;
    if (RunProgram(
            {"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name", pattern},
            &ids) != 0)
        return {};
    return ids.substr(0, ids.find('\n'));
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
        const std::string id = WaitForWindow("^Sonetto");
        EXPECT_FALSE(id.empty()) << "the main window did not appear";
        return id;
    }
    static void Xdo(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        EXPECT_EQ(RunProgram(args), 0);
        usleep(150000);
    }
    // Keys typed before a dialog has the focus would go to the main window, so each step waits
    // for its dialog to be shown (a loaded machine may take seconds to open one).
    static void WaitForDialog(const std::string& title) {
        EXPECT_EQ(RunProgram({"timeout", "30", "xdotool", "search", "--sync", "--onlyvisible",
                              "--name", title}),
                  0)
            << title;
        usleep(200000);
    }
    static void SaveAs(const std::string& path) {
        Xdo({"key", "alt+f"});
        Xdo({"key", "a"});
        WaitForDialog("^Save Audio File As$");
        Xdo({"type", "--delay", "5", path});
        Xdo({"key", "Return"});
        // A ".wav" save asks for the file's format next: OK takes the one offered (16-bit PCM of
        // the document).
        WaitForDialog("^Select Wave File Format$");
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
    ASSERT_FALSE(WaitForWindow("^Sonetto").empty()) << "the main window did not appear";

    // The second start ends at once and the first one gets the file.
    const std::string song = home.File("song.wav");
    ASSERT_EQ(RunProgram({"sox", "-V1", "-n", "-r", "8000", "-c", "1", "-b", "16", song, "synth",
                          "1", "sine", "440", "vol", "0.8"}),
              0);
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

    // The screen shows the document's waveform in its green (the drawing threads fill it in the
    // background: look until it shows).
    const std::string shot = home.File("shot.png");
    long drawn = 0;
    for (int tries = 0; tries < 40 && drawn <= 5000; ++tries) {
        usleep(250000);
        ASSERT_EQ(RunProgram({"import", "-display", x.Display(), "-window", "root", shot}), 0);
        drawn = CountColour(shot, 0x66, 0xff, 0x66);
    }
    EXPECT_GT(drawn, 5000);

    first.Signal(SIGTERM);
    first.Wait();
}

std::string ReadText(const std::string& path) {
    const auto bytes = test::ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Waits until the editor's trace holds `text`; the trace is looked at every 50 ms.
bool WaitForTrace(const std::string& log, const std::string& text, int milliseconds = 20000) {
    for (int waited = 0; waited < milliseconds; waited += 50) {
        if (ReadText(log).find(text) != std::string::npos)
            return true;
        usleep(50000);
    }
    return false;
}

// The visible windows whose title matches `pattern`, as xdotool lists them.
std::vector<std::string> VisibleWindows(const std::string& pattern) {
    std::string out;
    RunProgram({"xdotool", "search", "--onlyvisible", "--name", pattern}, &out);
    std::vector<std::string> ids;
    for (size_t at = 0; at < out.size();) {
        const size_t end = out.find('\n', at);
        const std::string id = out.substr(at, end - at);
        if (!id.empty())
            ids.push_back(id);
        at = end == std::string::npos ? out.size() : end + 1;
    }
    return ids;
}

// What a second start sends, sent the rough way: the whole message, and the connection closed at
// once without waiting for the running instance to take it.
bool SendAndHangUp(const std::string& socketPath, const std::string& file) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    bool sent =
        fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (sent) {
        const std::vector<uint8_t> bytes = LSingleInstance::Encode({kHandOverOpenFile, file});
        sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    if (fd >= 0)
        close(fd);
    return sent;
}

// The crash of a hand-over: the running instance opens a handed-over file, the open shows a box,
// and meanwhile a second start sends its file and hangs up. The second file opens once the box
// has been closed, and the editor goes on running.
TEST_F(EditorRun, AHandOverWhileABoxIsUpOpensOnceTheBoxCloses) {
    ASSERT_TRUE(x.Ready()) << "scripts/packages.txt installs xvfb, xdotool, imagemagick, sox";
    env.Set("SONETTO_TRACE", "1");
    const std::string first = home.File("first.wav"), song = home.File("song.wav");
    for (const std::string& file : {first, song})
        ASSERT_EQ(RunProgram({"sox", "-V1", "-n", "-r", "8000", "-c", "1", "-b", "16", file,
                              "synth", "0.5", "sine", "440"}),
                  0);
    const std::string log = home.File("first.log");
    // With a document of its own (and no splash), so that the only window titled "Sonetto" is
    // the box to come.
    LRunningProgram editor(
        {"sh", "-c", "exec \"$0\" \"$1\" -runedit 2>\"$2\"", SONETTO_EDITOR_PROGRAM, first, log});
    ASSERT_FALSE(WaitForWindow("first\\.wav").empty());
    const std::string socketPath = home.File("run") + "/sonetto.socket";

    // A file that is not there: its open says so in a box and waits there for OK.
    const std::string missing = home.File("missing.wav");
    ASSERT_TRUE(SendAndHangUp(socketPath, missing));
    std::string box;
    for (int i = 0; i < 400 && box.empty(); ++i) {
        usleep(50000);
        for (const std::string& window : VisibleWindows("^Sonetto$"))
            box = window;
    }
    ASSERT_FALSE(box.empty()) << "no box for the missing file";

    // The second start hands over and is gone before the box closes.
    ASSERT_TRUE(SendAndHangUp(socketPath, song));
    ASSERT_TRUE(WaitForTrace(log, "hand-over 1044 queued: " + song)) << ReadText(log);
    EXPECT_EQ(ReadText(log).find("main hand-over 1044 " + song), std::string::npos)
        << "opened inside the other open's box";

    EXPECT_EQ(RunProgram({"timeout", "10", "xdotool", "windowfocus", "--sync", box}), 0);
    EXPECT_EQ(RunProgram({"xdotool", "key", "Return"}), 0);
    EXPECT_TRUE(WaitForTrace(log, "main hand-over 1044 " + song)) << ReadText(log);
    // The document's window shows in the main title: the editor is alive and opened it.
    EXPECT_FALSE(WaitForWindow("song\\.wav").empty());
    // And it goes on serving: one more hand-over (of the document it has) arrives as usual.
    ASSERT_TRUE(SendAndHangUp(socketPath, first));
    EXPECT_TRUE(WaitForTrace(log, "main hand-over 1044 " + first)) << ReadText(log);
    editor.Signal(SIGTERM);
    editor.Wait();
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
    WaitForDialog("^Settings$");
    // The Keys page; its list has the focus, so Tab reaches Add.
    Xdo({"key", "ctrl+Tab"});
    Xdo({"key", "ctrl+Tab"});
    Xdo({"key", "Tab"});
    Xdo({"key", "space"});
    WaitForDialog("^Press Key$");
    Xdo({"key", "ctrl+alt+j"});
    // "Select Keys/Macros" opens with the focus on its Add.
    WaitForDialog("^Select Keys/Macros$");
    Xdo({"key", "space"});
    WaitForDialog("^Add Command$");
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
