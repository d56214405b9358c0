#include "app/LTextProgress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <iterator>

namespace sonetto {

namespace {

// The windows open now, which a Ctrl-C (SIGTERM, SIGHUP) cancels; windows nest on the one thread
// that runs the operations, so a few places are plenty.
constexpr int kInterruptSlots = 8;
std::atomic<LTextProgress*> g_interruptTargets[kInterruptSlots];
constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previousActions[std::size(kInterruptSignals)];
int g_windowsCatching = 0; // touched only by the operations' thread
std::atomic<bool> g_interrupted{false};

// Texts come from file names and outside programs: control characters (and the C1 range, which
// some terminals obey) become "?", so no text can steer the terminal. Bytes that are not UTF-8
// become "?" as well.
std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07u;
        }
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (!valid || (code >= 0x80 && code <= 0x9F)) {
            out += '?';
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

// The text cut to `room` code points (at a character boundary) and padded with spaces to it.
std::string FitTo(std::string_view text, size_t room) {
    std::string out;
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (starts && count == room)
            break;
        if (starts)
            ++count;
        out += text[i];
    }
    out.append(room - count, ' ');
    return out;
}

} // namespace

LTextProgress::LTextProgress(std::string title, int fd, Mode mode, int width)
    : LProgressDialog(std::move(title)), m_fd(fd), m_mode(mode), m_width(width) {}

LTextProgress::~LTextProgress() {
    // A window still open here means Open never returned normally; give Ctrl-C back regardless.
    ReleaseInterrupts();
}

bool LTextProgress::Interrupted() {
    return g_interrupted.load(std::memory_order_acquire);
}

void LTextProgress::OnInterrupt(int) {
    g_interrupted.store(true, std::memory_order_release);
    // Only writes to the windows' cancel signals: safe in a signal handler.
    for (auto& slot : g_interruptTargets)
        if (LTextProgress* target = slot.load())
            target->RequestCancel();
}

void LTextProgress::CatchInterrupts() {
    for (int i = 0; i < kInterruptSlots && m_interruptSlot < 0; ++i) {
        LTextProgress* none = nullptr;
        if (g_interruptTargets[i].compare_exchange_strong(none, this))
            m_interruptSlot = i;
    }
    if (m_interruptSlot < 0 || g_windowsCatching++ > 0)
        return;
    g_interrupted.store(false, std::memory_order_release);
    struct sigaction action {};
    action.sa_handler = &LTextProgress::OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kInterruptSignals); ++i)
        sigaction(kInterruptSignals[i], &action, &g_previousActions[i]);
}

void LTextProgress::ReleaseInterrupts() {
    if (m_interruptSlot < 0)
        return;
    g_interruptTargets[m_interruptSlot].store(nullptr);
    m_interruptSlot = -1;
    if (--g_windowsCatching > 0)
        return;
    for (size_t i = 0; i < std::size(kInterruptSignals); ++i)
        sigaction(kInterruptSignals[i], &g_previousActions[i], nullptr);
}

bool LTextProgress::CreateProgressWindow(LProgressOwner*) {
    m_terminal = m_mode == Mode::kTerminal || (m_mode == Mode::kAuto && isatty(m_fd) == 1);
    m_lines[0].clear();
    m_lines[1].clear();
    m_percent = -1;
    m_loggedTenth = 0;
    m_midLine = false;
    CatchInterrupts();
    if (!m_terminal && !Title().empty())
        Write(Printable(Title()) + "\n");
    return true;
}

void LTextProgress::DestroyProgressWindow() {
    EndLine();
    ReleaseInterrupts();
}

void LTextProgress::ShowText(int line, std::string_view text) {
    if (m_lines[line] == text)
        return;
    m_lines[line].assign(text);
    if (m_terminal) {
        Draw();
        return;
    }
    std::string entry = Title().empty() ? std::string() : Printable(Title()) + ": ";
    entry += Printable(text);
    Write(entry + "\n");
}

void LTextProgress::ShowPercent(int percent) {
    if (percent == m_percent)
        return;
    m_percent = percent;
    if (m_terminal) {
        Draw();
        return;
    }
    const int tenth = percent / 10;
    if (tenth <= m_loggedTenth)
        return;
    m_loggedTenth = tenth;
    std::string entry = Title().empty() ? std::string() : Printable(Title()) + ": ";
    entry += std::to_string(tenth * 10) + "%\n";
    Write(entry);
}

void LTextProgress::ShowError(std::string_view text) {
    EndLine();
    // A message of several lines (the failure, then its cause) keeps them, each made printable.
    std::string lines = "Error: ";
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        lines += Printable(text.substr(start, end == std::string_view::npos ? end : end - start));
        lines += "\n";
        if (end == std::string_view::npos)
            break;
        start = end + 1;
        lines += "       ";
    }
    Write(lines);
    if (m_terminal && IsOpen())
        Draw();
}

int LTextProgress::Width() const {
    if (m_width > 0)
        return m_width;
    winsize size{};
    if (ioctl(m_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void LTextProgress::Draw() {
    // One column less than the terminal, so the line never wraps.
    const int width = Width() - 1;
    const int percent = m_percent < 0 ? 0 : m_percent;
    int barWidth = width / 3;
    barWidth = barWidth < 10 ? 10 : (barWidth > 40 ? 40 : barWidth);
    const int filled = barWidth * percent / 100;
    std::string bar = "[" + std::string(static_cast<size_t>(filled), '#') +
                      std::string(static_cast<size_t>(barWidth - filled), ' ') + "]";
    char number[16];
    std::snprintf(number, sizeof number, " %3d%%", percent);
    bar += number;

    std::string text = Title().empty() ? std::string() : Title() + ":";
    for (const std::string& line : m_lines) {
        if (line.empty())
            continue;
        if (!text.empty())
            text += ' ';
        text += line;
    }
    const int room = width - static_cast<int>(bar.size()) - 1;
    std::string drawn = "\r";
    if (room > 0)
        drawn += FitTo(Printable(text), static_cast<size_t>(room)) + " ";
    drawn += bar;
    Write(drawn);
    m_midLine = true;
}

void LTextProgress::EndLine() {
    if (m_midLine)
        Write("\n");
    m_midLine = false;
}

void LTextProgress::Write(std::string_view text) {
    while (!text.empty()) {
        const ssize_t put = write(m_fd, text.data(), text.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return; // the terminal is gone; the operation goes on without it
        }
        text.remove_prefix(static_cast<size_t>(put));
    }
}

} // namespace sonetto
