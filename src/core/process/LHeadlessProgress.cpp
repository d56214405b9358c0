/*
 * Records what is shown instead of drawing it, and turns the scripted condition into a cancel
 * inside PumpEvents, which the base class runs from IsCancelled.
 */
#include "process/LHeadlessProgress.h"

namespace sonetto {

LHeadlessProgress::LHeadlessProgress(std::string title) : LProgressDialog(std::move(title)) {}

void LHeadlessProgress::SetCancelWhen(std::function<bool(const LHeadlessProgress&)> condition) {
    m_cancelWhen = std::move(condition);
}

void LHeadlessProgress::CancelAtCheck(int n) {
    SetCancelWhen([n](const LHeadlessProgress& progress) { return progress.Checks() >= n; });
}

void LHeadlessProgress::ShowError(std::string_view text) {
    m_errors.emplace_back(text);
}

bool LHeadlessProgress::CreateProgressWindow(LProgressOwner*) {
    if (m_failToOpen)
        return false;
    // Checks and lines start afresh with each opening, while the recorded texts, percents and
    // errors run on across openings.
    ++m_openings;
    m_checks = 0;
    m_lines[0].clear();
    m_lines[1].clear();
    return true;
}

void LHeadlessProgress::ShowText(int line, std::string_view text) {
    m_lines[line].assign(text);
    m_texts.push_back({line, std::string(text)});
}

void LHeadlessProgress::ShowPercent(int percent) {
    m_percent = percent;
    m_percents.push_back(percent);
}

void LHeadlessProgress::PumpEvents() {
    LProgressDialog::PumpEvents();
    if (!IsOpen())
        return;
    // Counted before the condition is asked, so CancelAtCheck(1) cancels at the first check (1 >=
    // 1).
    ++m_checks;
    if (m_cancelWhen && m_cancelWhen(*this))
        CancelledByUser();
}

} // namespace sonetto
