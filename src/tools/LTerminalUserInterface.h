#pragma once
// The user interface of the command-line tools: message boxes become lines on standard error
// ("Error: ...", "Question: ..."), a question is asked on the terminal when standard input is one
// (and answered No or Cancel otherwise), file dialogs are never shown, a settings dialog keeps the
// values it is given (the stored options), and progress windows are terminal bars (LTextProgress).

#include "controller/LUserInterface.h"

namespace sonetto {

class LTerminalUserInterface final : public LUserInterface {
public:
    // Writes to `fd`; asks on `inputFd` when it is a terminal.
    explicit LTerminalUserInterface(int fd = 2, int inputFd = 0) : m_fd(fd), m_inputFd(inputFd) {}

    LAnswer ShowMessage(std::string_view text, std::string_view caption, LMessageIcon icon,
                        LMessageButtons buttons) override;
    bool AskOpenFiles(LFileDialogRequest& request, std::vector<std::string>& paths) override;
    bool AskSaveFile(LFileDialogRequest& request, std::string& path) override;
    bool RunDialog(LDialogValues& values) override;
    std::unique_ptr<LProgressDialog> CreateProgress(std::string title) override;

private:
    int m_fd;
    int m_inputFd;
};

} // namespace sonetto
