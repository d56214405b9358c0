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
    void AnswerDialog(LDialogValues values) {
        m_dialogs.push_back({DialogIdOf(values), std::move(values), {}});
    }
    // The next named dialog of this kind is cancelled.
    void CancelDialog(LDialogId id) { m_dialogs.push_back({id, std::nullopt, {}}); }
    // The next named dialog, of this kind, runs `step` on its values while it is open (pressing
    // its buttons through the forms the values hold, which may open further dialogs: their
    // answers come next in the script); the step's result is the dialog's (true: OK).
    void AnswerDialogWith(LDialogId id, std::function<bool(LDialogValues&)> step) {
        m_dialogs.push_back({id, std::nullopt, std::move(step)});
    }
    // "Press Key": the next one gives this key code, or is cancelled.
    void AnswerKey(uint32_t keyCode) { m_keys.push_back(keyCode); }
    void CancelKey() { m_keys.push_back(std::nullopt); }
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
    int keyDialogs = 0;

    // --- LUserInterface ---
    LAnswer ShowMessage(std::string_view text, std::string_view caption, LMessageIcon icon,
                        LMessageButtons buttons) override;
    bool AskOpenFiles(LFileDialogRequest& request, std::vector<std::string>& paths) override;
    bool AskSaveFile(LFileDialogRequest& request, std::string& path) override;
    bool RunDialog(LDialogValues& values) override;
    std::unique_ptr<LProgressDialog> CreateProgress(std::string title) override;
    int RunRecordDialog(LRecordTarget& target) override;
    std::optional<uint32_t> AskKey() override;

private:
    struct SaveAnswer {
        std::string path;
        int filterIndex;
    };
    // One scripted dialog: OK with `values`, a `step` run on the dialog's values, or (neither)
    // Cancel. A plain record rather than a variant of variants: GCC 12 at -O3 takes the nested
    // variant's storage for uninitialised.
    struct DialogAnswer {
        LDialogId id;
        std::optional<LDialogValues> values;
        std::function<bool(LDialogValues&)> step;
    };

    std::deque<LAnswer> m_answers;
    std::deque<DialogAnswer> m_dialogs;
    std::deque<std::optional<std::vector<std::string>>> m_opens;
    std::deque<std::optional<SaveAnswer>> m_saves;
    std::deque<int> m_cancelAt;
    std::deque<std::optional<uint32_t>> m_keys;
};

} // namespace sonetto::test
