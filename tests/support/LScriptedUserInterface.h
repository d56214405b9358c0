#pragma once
// A user interface that answers from a script, for tests of the application controller: message
// boxes, file dialogs and named dialogs take their answers from queues, in order, and everything
// shown is recorded. A message box with only an OK button needs no scripted answer; any other
// question, dialog or file dialog without one fails the test and is answered with Cancel.
// Progress windows are headless; the script can have the next one cancelled.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "controller/LUserInterface.h"
#include "process/LHeadlessProgress.h"

namespace sonetto::test {

class LScriptedUserInterface : public LUserInterface {
public:
    struct Message {
        std::string text;
        std::string caption;
        LMessageIcon icon;
        LMessageButtons buttons;
    };

    // --- the script ---
    void AnswerMessage(LAnswer answer) { m_answers.push_back(answer); }
    // The next named dialog gets OK with these values; its kind must be the one asked for.
    void AnswerDialog(LDialogValues values);
    // The next named dialog of this kind is cancelled.
    void CancelDialog(LDialogId id);
    void AnswerOpen(std::vector<std::string> paths) { m_opens.push_back(std::move(paths)); }
    void CancelOpen() { m_opens.push_back(std::nullopt); }
    void AnswerSave(std::string path, int filterIndex = 1) {
        m_saves.push_back(SaveAnswer{std::move(path), filterIndex});
    }
    void CancelSave() { m_saves.push_back(std::nullopt); }
    // The record dialog: runs on the target (it may record into it) and gives the dialog's result.
    // Without one, a record dialog fails the test and closes without a recording.
    std::function<int(LRecordTarget&)> recordDialog;
    // The next progress window cancels at its n-th check (1 = the first).
    void CancelNextProgressAt(int check) { m_cancelAt.push_back(check); }
    // True when every scripted answer has been used.
    bool ScriptUsed() const;

    // --- what was shown ---
    std::vector<Message> messages;
    std::vector<LDialogValues> dialogs; // the values each dialog was opened with
    std::vector<LFileDialogRequest> openDialogs;
    std::vector<LFileDialogRequest> saveDialogs;
    std::vector<std::string> progressTitles;
    std::vector<std::string> progressErrors; // ShowError of the progress windows
    int recordDialogs = 0;

    // --- LUserInterface ---
    LAnswer ShowMessage(std::string_view text, std::string_view caption, LMessageIcon icon,
                        LMessageButtons buttons) override;
    bool AskOpenFiles(LFileDialogRequest& request, std::vector<std::string>& paths) override;
    bool AskSaveFile(LFileDialogRequest& request, std::string& path) override;
    bool RunDialog(LDialogValues& values) override;
    std::unique_ptr<LProgressDialog> CreateProgress(std::string title) override;
    int RunRecordDialog(LRecordTarget& target) override;

private:
    struct SaveAnswer {
        std::string path;
        int filterIndex;
    };
    using DialogAnswer = std::variant<LDialogValues, LDialogId>;

    std::deque<LAnswer> m_answers;
    std::deque<DialogAnswer> m_dialogs;
    std::deque<std::optional<std::vector<std::string>>> m_opens;
    std::deque<std::optional<SaveAnswer>> m_saves;
    std::deque<int> m_cancelAt;
};

} // namespace sonetto::test
