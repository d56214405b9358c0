/*
 * Checks what the text progress window writes and how it reacts to signals. A Screen's file
 * descriptor is given to the window, a callback run by Open drives the dialog, and the file's text
 * is compared afterwards. Terminal mode redraws one line, while log mode adds lines. The signal
 * tests raise real signals in this process, so they also check that the earlier handlers are back
 * once the windows have closed.
 */
#include "app/LTextProgress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "process/LProcess.h"
#include "support/LTempDir.h"

namespace sonetto {
namespace {

// The terminal stand-in: a file the window writes to, read back afterwards.
class Screen {
public:
    Screen() : m_path(m_dir.File("screen")) {
        m_fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    ~Screen() { close(m_fd); }
    int Fd() const { return m_fd; }
    // Reads through the path and not through m_fd, so the window's write position is left alone.
    std::string Text() const {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(m_path);
        return {bytes.begin(), bytes.end()};
    }

private:
    // The order of these members matters: the path is built from the folder, and the constructor
    // opens the file by that path. The folder is removed only after the destructor has closed the
    // file.
    test::LTempDir m_dir;
    std::string m_path;
    int m_fd;
};

TEST(LTextProgress, TerminalRedrawsOneLineInPlace) {
    Screen screen;
    LTextProgress progress("Saving", screen.Fd(), LTextProgress::Mode::kTerminal, 60);
    progress.Open(nullptr, [](LProgressDialog& dialog) {
        dialog.SetText(0, "song.mp3");
        dialog.SetProgress(0.5);
        dialog.SetProgress(0.505); // still 50: not drawn again
        dialog.SetText(1, "a very long second line that cannot fit into sixty columns at all");
        return true;
    });
    const std::string text = screen.Text();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n'); // the last state stays on screen
    // Every drawing starts at the line's start and stays within the width.
    size_t drawings = 0;
    size_t pos = 0;
    while ((pos = text.find('\r', pos)) != std::string::npos) {
        // A drawing ends at the next carriage return or at the final newline. When it is a
        // carriage return, the next search starts on it and counts it as the following drawing.
        const size_t end = text.find_first_of("\r\n", pos + 1);
        // One column less than the width of 60 given above, so the last column stays free.
        EXPECT_LE(end - pos - 1, 59u) << text.substr(pos, end - pos);
        ++drawings;
        pos = end;
    }
    EXPECT_EQ(drawings, 4u); // bar at 0, text, 50 %, second line
    EXPECT_NE(text.find("Saving: song.mp3"), std::string::npos);
    // At 50 % half of the bar is filled.
    const size_t half = text.find("]  50%");
    ASSERT_NE(half, std::string::npos);
    const size_t open = text.rfind('[', half);
    const std::string bar = text.substr(open + 1, half - open - 1);
    // The first character that is not '#' must sit at the middle: in a bar of 20 that is index 10.
    // From there on only blanks may follow.
    EXPECT_EQ(bar.find_first_not_of('#'), bar.size() / 2) << bar;
    EXPECT_EQ(bar.find_first_not_of(' ', bar.size() / 2), std::string::npos) << bar;
}

TEST(LTextProgress, LogWritesALinePerChangeAndTenth) {
    Screen screen;
    LTextProgress progress("Saving", screen.Fd(), LTextProgress::Mode::kLog);
    progress.Open(nullptr, [](LProgressDialog& dialog) {
        dialog.SetText(0, "song.mp3");
        dialog.SetText(0, "song.mp3");
        // Percentages are cut down, not rounded: i = 10 gives 9.9 and counts as 9, so the 10% line
        // comes at i = 11. The last step gives 99.9, which is why no 100% line is expected.
        for (int i = 1; i <= 100; ++i)
            dialog.SetProgress(i / 100.0 - 0.001);
        dialog.ShowError("Disk full");
        return true;
    });
    EXPECT_EQ(screen.Text(), "Saving\n"
                             "Saving: song.mp3\n"
                             "Saving: 10%\nSaving: 20%\nSaving: 30%\nSaving: 40%\nSaving: 50%\n"
                             "Saving: 60%\nSaving: 70%\nSaving: 80%\nSaving: 90%\n"
                             "Error: Disk full\n");
}

TEST(LTextProgress, TextsCannotSteerTheTerminal) {
    Screen screen;
    LTextProgress progress("T", screen.Fd(), LTextProgress::Mode::kLog);
    progress.Open(nullptr, [](LProgressDialog& dialog) {
        // The literal is split because the hex escape would otherwise take in the digit 2 that
        // follows. Each control byte turns into one question mark, and so do both bytes of c2 9b,
        // the UTF-8 form of a control character. The lone ff is not valid UTF-8 and is replaced
        // too, while é passes through.
        dialog.SetText(0, "evil\x1b]0;title\x07name\r\n\xc2\x9b"
                          "2J \xff ok é");
        return true;
    });
    EXPECT_EQ(screen.Text(), "T\nT: evil?]0;title?name????2J ? ok é\n");
}

TEST(LTextProgress, CtrlCCancelsWhileOpenOnly) {
    struct sigaction before {};
    // With no new action given, sigaction only reads the current one.
    sigaction(SIGINT, nullptr, &before);
    Screen screen;
    LTextProgress progress("Converting", screen.Fd(), LTextProgress::Mode::kLog);
    // Starts as true so that the check for false also proves that the callback ran.
    bool cancelledBefore = true;
    const bool ran = progress.Open(nullptr, [&](LProgressDialog& dialog) {
        cancelledBefore = dialog.IsCancelled();
        // raise returns only after the handler has run in this thread, so the next line already
        // sees the cancel.
        raise(SIGINT);
        return dialog.IsCancelled();
    });
    EXPECT_FALSE(cancelledBefore);
    // Open passes on the callback's result, here true; whether the user cancelled is asked
    // separately.
    EXPECT_TRUE(ran);
    EXPECT_TRUE(progress.WasCancelled());
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(LTextProgress, TermAndHangUpCancelEveryOpenWindow) {
    // A decoding step's window inside a batch run's: the signal must reach the one that waits.
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction before {};
        sigaction(sig, nullptr, &before);
        Screen screen;
        LTextProgress outer("Batch", screen.Fd(), LTextProgress::Mode::kLog);
        LTextProgress inner("Step", screen.Fd(), LTextProgress::Mode::kLog);
        bool innerCancelled = false, outerCancelled = false;
        outer.Open(nullptr, [&](LProgressDialog& batch) {
            inner.Open(nullptr, [&](LProgressDialog& dialog) {
                raise(sig);
                // The wait must end because of the signal. If the inner window missed it, this
                // would block for a whole minute.
                innerCancelled = dialog.WaitTime(60000) == LWaitResult::kCancelled;
                return true;
            });
            // Asked after the inner window has closed, so the cancel must have reached the outer
            // one as well and outlast the inner.
            outerCancelled = batch.IsCancelled();
            return true;
        });
        EXPECT_TRUE(innerCancelled) << sig;
        EXPECT_TRUE(outerCancelled) << sig;
        struct sigaction after {};
        sigaction(sig, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler) << sig;
    }
}

TEST(LTextProgress, AnErrorOfTwoLinesKeepsBoth) {
    Screen screen;
    LTextProgress progress("T", screen.Fd(), LTextProgress::Mode::kLog);
    // Called without Open, so no title line comes first. The second line is indented by seven
    // blanks, the length of "Error: ".
    progress.ShowError("Unable to create file \"x\" for saving.\nThe disk is full.");
    EXPECT_EQ(screen.Text(),
              "Error: Unable to create file \"x\" for saving.\n       The disk is full.\n");
}

} // namespace
} // namespace sonetto
