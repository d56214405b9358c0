/*
 * Carries the program's messages and questions over two descriptors, one for output and one for
 * answers. ShowMessage does the main work: it writes one line, then either returns at once or
 * waits for a typed line and maps its first character to an answer. Whatever is not a clear yes or
 * OK ends in a refusing answer, including end of input, an interrupt and an unknown letter. The
 * remaining methods return fixed results or create the progress display.
 */
#include "tools/LTerminalUserInterface.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "app/LTextProgress.h"

namespace sonetto {

namespace {

// write may take only part of the text, so the loop continues from the bytes already written.
void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

// The three named icons replace the caption; other icons show it, and an empty caption adds no
// stray colon.
std::string Prefix(LMessageIcon icon, std::string_view caption) {
    switch (icon) {
    case LMessageIcon::Error:
        return "Error: ";
    case LMessageIcon::Exclamation:
        return "Warning: ";
    case LMessageIcon::Question:
        return "Question: ";
    default:
        return caption.empty() ? std::string() : std::string(caption) + ": ";
    }
}

} // namespace

LAnswer LTerminalUserInterface::ShowMessage(std::string_view text, std::string_view caption,
                                            LMessageIcon icon, LMessageButtons buttons) {
    std::string line = Prefix(icon, caption) + std::string(text);
    const bool asks = buttons != LMessageButtons::Ok;
    const bool canAsk = asks && ::isatty(m_inputFd);
    if (canAsk)
        line += buttons == LMessageButtons::OkCancel ? " [o/C] " : " [y/N] ";
    else
        line += "\n";
    WriteAll(m_fd, line);
    if (!asks)
        return LAnswer::Ok;
    // The refusing answer must be one the caller offered: No for a Yes/No question, Cancel where
    // there is a Cancel button.
    const LAnswer no = buttons == LMessageButtons::YesNo ? LAnswer::No : LAnswer::Cancel;
    if (!canAsk)
        return no;
    // The answer is waited for in slices, so a Ctrl-C meanwhile ends the wait as it ends a run.
    for (;;) {
        if (LTextProgress::Interrupted())
            return no;
        pollfd typed{m_inputFd, POLLIN, 0};
        const int ready = ::poll(&typed, 1, 100);
        // A timeout or a signal goes round again, which checks for the interrupt; other poll
        // errors leave the loop and are settled by the read.
        if (ready > 0 || (ready < 0 && errno != EINTR))
            break;
    }
    char c = 0, next = 0;
    if (::read(m_inputFd, &c, 1) != 1)
        return no;
    // Drops the rest of the line so that "yes" does not leave "es" for the next question. Reading
    // single bytes leaves input after the newline alone.
    while (c != '\n' && ::read(m_inputFd, &next, 1) == 1 && next != '\n') {
    }
    if (buttons == LMessageButtons::OkCancel)
        return (c == 'o' || c == 'O') ? LAnswer::Ok : LAnswer::Cancel;
    if (c == 'y' || c == 'Y')
        return LAnswer::Yes;
    // Only a question with all three buttons tells "n" from other input: "n" gives No, while "x"
    // or a blank line gives Cancel.
    return buttons == LMessageButtons::YesNoCancel && (c == 'n' || c == 'N') ? LAnswer::No : no;
}

bool LTerminalUserInterface::AskOpenFiles(LFileDialogRequest&, std::vector<std::string>&) {
    return false;
}

bool LTerminalUserInterface::AskSaveFile(LFileDialogRequest&, std::string&) {
    return false;
}

bool LTerminalUserInterface::RunDialog(LDialogValues&) {
    return true;
}

std::unique_ptr<LProgressDialog> LTerminalUserInterface::CreateProgress(std::string title) {
    return std::make_unique<LTextProgress>(std::move(title), m_fd);
}

} // namespace sonetto
