#pragma once
// A progress window without a screen, for tests and command-line tools. It keeps what an operation
// showed (both text lines, every text and bar position in order, the errors) and cancels when a
// scripted condition says so, as a user pressing Cancel would.

#include <functional>
#include <string>
#include <vector>

#include "process/LProgressDialog.h"

namespace sonetto {

class LHeadlessProgress : public LProgressDialog {
public:
    struct TextShown {
        int line;
        std::string text;
    };

    explicit LHeadlessProgress(std::string title = {});

    // Asked at every IsCancelled while the window is open (after the pump); true cancels.
    void SetCancelWhen(std::function<bool(const LHeadlessProgress&)> condition);
    // Cancels at the n-th IsCancelled of an opening (1 = the first).
    void CancelAtCheck(int n);
    // The next Open fails as if no window could be made.
    void SetFailToOpen(bool fail) { m_failToOpen = fail; }

    void ShowError(std::string_view text) override;

    const std::string& Line(int line) const { return m_lines[line == 1 ? 1 : 0]; }
    int Percent() const { return m_percent; }
    const std::vector<TextShown>& Texts() const { return m_texts; }
    const std::vector<int>& Percents() const { return m_percents; }
    const std::vector<std::string>& Errors() const { return m_errors; }
    // IsCancelled calls during the current (or last) opening.
    int Checks() const { return m_checks; }
    int Openings() const { return m_openings; }

protected:
    bool CreateProgressWindow(LProgressOwner* owner) override;
    void DestroyProgressWindow() override {}
    void ShowText(int line, std::string_view text) override;
    void ShowPercent(int percent) override;
    void PumpEvents() override;

private:
    std::function<bool(const LHeadlessProgress&)> m_cancelWhen;
    bool m_failToOpen = false;
    std::string m_lines[2];
    int m_percent = 0;
    std::vector<TextShown> m_texts;
    std::vector<int> m_percents;
    std::vector<std::string> m_errors;
    int m_checks = 0;
    int m_openings = 0;
};

} // namespace sonetto
