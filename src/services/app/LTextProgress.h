#pragma once
// A progress window on a terminal, for command-line tools: one line with the title, both text
// lines and a bar, redrawn in place as it changes. Where the output is not a terminal (a log file,
// a pipe) it writes a line whenever the text changes and at every tenth of the bar instead.
// Errors go on a line of their own ("Error: ..."). While the window is open, Ctrl-C acts as the
// Cancel button.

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

protected:
    bool CreateProgressWindow(LProgressOwner* owner) override;
    void DestroyProgressWindow() override;
    void ShowText(int line, std::string_view text) override;
    void ShowPercent(int percent) override;

private:
    static void OnInterrupt(int signal);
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
    bool m_midLine = false; // a drawn bar line is waiting for its end
    bool m_interruptCaught = false;
    struct sigaction m_previousInterrupt {};
};

} // namespace sonetto
