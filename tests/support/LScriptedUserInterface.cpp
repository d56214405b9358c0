/*
 * Plays the user's part from queues a test fills beforehand. Each request is first recorded as it
 * arrived, then takes the front entry of the queue for its kind, so answers must be scripted in
 * the order the questions come. An unscripted question is reported as a non-fatal test failure and
 * treated as a refusal, which lets the code under test run on to its end. Progress windows write
 * their errors back into the interface that created them.
 */
#include "support/LScriptedUserInterface.h"

#include <gtest/gtest.h>

namespace sonetto::test {

namespace {

// A headless progress window whose errors the script's owner sees after it has gone.
class LRecordingProgress final : public LHeadlessProgress {
public:
    // Keeps a reference to the caller's list, so the interface owning that list must outlive the
    // window.
    LRecordingProgress(std::string title, std::vector<std::string>& errors)
        : LHeadlessProgress(std::move(title)), m_errors(errors) {}
    void ShowError(std::string_view text) override {
        LHeadlessProgress::ShowError(text);
        m_errors.emplace_back(text);
    }

private:
    std::vector<std::string>& m_errors;
};

} // namespace

// Out of line: inlined into a test, GCC 12 at -O3 takes the answer variant's alternatives for
// maybe-uninitialized parts of each other.
void LScriptedUserInterface::AnswerDialog(LDialogValues values) {
    m_dialogs.push_back(std::move(values));
}

void LScriptedUserInterface::CancelDialog(LDialogId id) {
    m_dialogs.push_back(id);
}

// The recordDialog function is not a queue entry and does not count here, whether or not it ran.
bool LScriptedUserInterface::ScriptUsed() const {
    return m_answers.empty() && m_dialogs.empty() && m_opens.empty() && m_saves.empty() &&
           m_cancelAt.empty();
}

LAnswer LScriptedUserInterface::ShowMessage(std::string_view text, std::string_view caption,
                                            LMessageIcon icon, LMessageButtons buttons) {
    messages.push_back({std::string(text), std::string(caption), icon, buttons});
    // The queue comes first even for a box with just an OK button, so a notice shown before a
    // question takes the answer queued for that question.
    if (!m_answers.empty()) {
        const LAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    if (buttons == LMessageButtons::Ok)
        return LAnswer::Ok;
    ADD_FAILURE() << "unscripted question: " << text;
    return LAnswer::Cancel;
}

bool LScriptedUserInterface::AskOpenFiles(LFileDialogRequest& request,
                                          std::vector<std::string>& paths) {
    openDialogs.push_back(request);
    if (m_opens.empty()) {
        ADD_FAILURE() << "unscripted open dialog: " << request.title;
        return false;
    }
    // A copy, because pop_front destroys the queued element. An empty optional stands for Cancel
    // and leaves the caller's paths untouched.
    const auto answer = m_opens.front();
    m_opens.pop_front();
    if (!answer)
        return false;
    paths = *answer;
    return true;
}

bool LScriptedUserInterface::AskSaveFile(LFileDialogRequest& request, std::string& path) {
    saveDialogs.push_back(request);
    if (m_saves.empty()) {
        ADD_FAILURE() << "unscripted save dialog: " << request.title;
        return false;
    }
    const auto answer = m_saves.front();
    m_saves.pop_front();
    if (!answer)
        return false;
    path = answer->path;
    // The chosen filter goes back through the request; the copy in saveDialogs was taken earlier
    // and still shows the index the dialog opened with.
    request.filterIndex = answer->filterIndex;
    return true;
}

bool LScriptedUserInterface::RunDialog(LDialogValues& values) {
    dialogs.push_back(values);
    const LDialogId asked = DialogIdOf(values);
    if (m_dialogs.empty()) {
        ADD_FAILURE() << "unscripted dialog " << int(asked);
        return false;
    }
    const DialogAnswer answer = m_dialogs.front();
    // Removed before the kind is checked, so a mismatch uses up its entry and the next dialog
    // meets the next answer.
    m_dialogs.pop_front();
    if (const auto* cancelled = std::get_if<LDialogId>(&answer)) {
        EXPECT_EQ(int(*cancelled), int(asked)) << "another dialog than the script expected";
        return false;
    }
    const auto& chosen = std::get<LDialogValues>(answer);
    if (DialogIdOf(chosen) != asked) {
        ADD_FAILURE() << "dialog " << int(asked) << " asked, the script answers "
                      << int(DialogIdOf(chosen));
        return false;
    }
    values = chosen;
    return true;
}

int LScriptedUserInterface::RunRecordDialog(LRecordTarget& target) {
    ++recordDialogs;
    if (!recordDialog) {
        ADD_FAILURE() << "unscripted record dialog";
        return 0;
    }
    return recordDialog(target);
}

std::unique_ptr<LProgressDialog> LScriptedUserInterface::CreateProgress(std::string title) {
    progressTitles.push_back(title);
    auto progress = std::make_unique<LRecordingProgress>(std::move(title), progressErrors);
    // Each new window takes at most one entry; with none queued it gets no scripted cancellation.
    if (!m_cancelAt.empty()) {
        progress->CancelAtCheck(m_cancelAt.front());
        m_cancelAt.pop_front();
    }
    return progress;
}

} // namespace sonetto::test
