#pragma once
// A progress window on a terminal, for command-line tools: one line with the title, both text
// lines and a bar, redrawn in place as it changes. Where the output is not a terminal (a log file,
// a pipe) it writes a line whenever the text changes and at every tenth of the bar instead.
// Errors go on lines of their own ("Error: ...", a second line of the text indented below it).
// While a window is open, Ctrl-C, SIGTERM and SIGHUP act as its Cancel button, and as that of every
// other window open at the time (a decoding step's window inside a batch run's), so the run ends
// the way a cancel ends it: the outside program killed and reaped, the half-written file removed,
// the cut files let go.

#include <csignal>
#include <string>

#include "process/LProgressDialog.h"

namespace sonetto {

class LTextProgress : public LProgressDialog {
public:
    enum class Mode {
        kAuto,     // a terminal when the descriptor is one
        kTerminal, // redraw one line in place
        kLog,      // a line per change
    };

    // Writes to `fd` (standard error by default); `width` 0 asks the terminal for its width.
    explicit LTextProgress(std::string title, int fd = 2, Mode mode = Mode::kAuto, int width = 0);
    ~LTextProgress() override;

    void ShowError(std::string_view text) override;

    // True once Ctrl-C (SIGTERM, SIGHUP) has come while a window is open, until the next first
    // window opens: a question on the terminal asked meanwhile stops waiting for its answer.
    static bool Interrupted();

protected:
    bool CreateProgressWindow(LProgressOwner* owner) override;
    void DestroyProgressWindow() override;
    void ShowText(int line, std::string_view text) override;
    void ShowPercent(int percent) override;

private:
    static void OnInterrupt(int signal);
    void CatchInterrupts();
    void ReleaseInterrupts();
    void Draw();
    void EndLine();
    void Write(std::string_view text);
    int Width() const;

    int m_fd;
    Mode m_mode;
    bool m_terminal = false;
    int m_width;
    std::string m_lines[2];
    int m_percent = -1;
    int m_loggedTenth = -1;
    bool m_midLine = false;   // a drawn bar line is waiting for its end
    int m_interruptSlot = -1; // this window's place among the windows a signal cancels
};

} // namespace sonetto
