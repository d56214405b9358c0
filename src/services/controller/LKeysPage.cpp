/*
 * Carries out the edits of the key macro dialogs on the caller's own data. LKeysPage works on the
 * list of macros and LSelectKeysMacroForm on a single macro; both hold references, so a change is
 * visible to the owner at once and there is no copy to roll back. Further dialogs are run through
 * LUserInterface, with the form passed by pointer in the dialog values. InitDialog fills the list
 * from the keys file, the button handlers change it in memory, and CmOk writes it back.
 */
#include "controller/LKeysPage.h"

#include <algorithm>
#include <functional>

#include "app/InstallDialog.h"
#include "base/LPath.h"
#include "controller/LKeyTable.h"
#include "controller/LKeyText.h"
#include "controller/LMacroCommands.h"
#include "controller/LUserInterface.h"

namespace sonetto {

namespace {

constexpr uint32_t kReturnKey = 0x0D;
constexpr uint32_t kControlKey = 0x11;
constexpr uint32_t kAltKey = 0x12;

// Rows of a list the user selected, each once, last first: removing them in this order keeps the
// remaining rows' numbers valid. Rows past the end are dropped.
std::vector<size_t> RowsLastFirst(std::vector<size_t> rows, size_t size) {
    // With 4 rows, a selection of {1, 3, 3, 9} becomes {3, 1}. The sort has to come before unique,
    // which only drops equal neighbours; a duplicate left in would erase a second, unselected row.
    std::erase_if(rows, [size](size_t row) { return row >= size; });
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace

std::string KeysFilePath() {
    const std::string folder = InstallDialog::GetLocalDataFolder("Current");
    return folder.empty() ? std::string() : LPathJoin(folder, "keys.dat");
}

LPressKeyStep PressKeyStep(uint32_t keyCode, bool repeat) {
    const uint32_t key = keyCode & 0xFFFF;
    // Modifiers are masked off first, so Ctrl+Enter is ignored just like Enter. Repeats are tested
    // before the modifier keys, so a held Shift is ignored after its first key-down rather than
    // passed on.
    if (repeat || key == kReturnKey)
        return LPressKeyStep::kIgnore;
    if (key == 0 || key == vk::kShift || key == kControlKey || key == kAltKey || key == vk::kEscape)
        return LPressKeyStep::kPassOn;
    return LPressKeyStep::kChosen;
}

// --- Select Keys/Macros ------------------------------------------------------------------------

std::string LSelectKeysMacroForm::KeyText() const {
    return sonetto::KeyText(m_entry.keyCode);
}

std::vector<std::string> LSelectKeysMacroForm::CommandTexts() const {
    std::vector<std::string> texts;
    texts.reserve(m_entry.commands.size());
    for (const LSECommand& command : m_entry.commands)
        texts.push_back(MacroCommandText(command.id));
    return texts;
}

void LSelectKeysMacroForm::CmChangeKey() {
    if (const std::optional<uint32_t> key = m_ui.AskKey())
        m_entry.keyCode = *key;
}

void LSelectKeysMacroForm::CmAddCommand() {
    LDialogValues values = LAddKeysCommandValues{};
    if (!m_ui.RunDialog(values))
        return;
    // The row numbers index AllMacroCommands, so the dialog must list the commands in that order.
    // Sorting makes the appended commands follow the table, whatever order the rows were selected
    // in.
    std::vector<size_t> rows = std::get<LAddKeysCommandValues>(values).rows;
    std::sort(rows.begin(), rows.end());
    const std::span<const LMacroCommand> commands = AllMacroCommands();
    for (size_t row : rows)
        if (row < commands.size())
            m_entry.commands.push_back({commands[row].id});
}

void LSelectKeysMacroForm::CmRemoveCommand(std::vector<size_t> rows) {
    for (size_t row : RowsLastFirst(std::move(rows), m_entry.commands.size()))
        m_entry.commands.erase(m_entry.commands.begin() + static_cast<std::ptrdiff_t>(row));
}

// --- Keys page ---------------------------------------------------------------------------------

void LKeysPage::InitDialog() {
    // Only a wrong version is reported; any other result passes without a message.
    if (ReadKeysFile(KeysFilePath(), m_keys) == LKeysFileState::kWrongVersion)
        m_ui.ShowMessage(kFileVersionMessage, kFileErrorTitle, LMessageIcon::Error,
                         LMessageButtons::Ok);
}

std::vector<LKeysRow> LKeysPage::Rows() const {
    std::vector<LKeysRow> rows;
    rows.reserve(m_keys.size());
    for (const LSEMacroKeys& entry : m_keys) {
        LKeysRow row{KeyText(entry.keyCode), {}};
        for (const LSECommand& command : entry.commands) {
            // The separator goes in before every command but the first: "Auto Trim->Normalize".
            if (!row.macros.empty())
                row.macros += "->";
            row.macros += MacroCommandText(command.id);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

bool LKeysPage::CmAddKeysMacros() {
    const std::optional<uint32_t> key = m_ui.AskKey();
    if (!key)
        return false;
    // The new macro stays a local until the dialog ends with OK, so cancelling leaves the list
    // untouched. The form refers to this local, which is why it is moved into the list only after
    // the dialog has returned.
    LSEMacroKeys entry{*key, {}};
    LSelectKeysMacroForm form(entry, m_ui);
    LDialogValues values = LSelectKeysMacroValues{&form};
    if (!m_ui.RunDialog(values))
        return false;
    m_keys.push_back(std::move(entry));
    return true;
}

void LKeysPage::CmRemoveKeysMacros(std::vector<size_t> rows) {
    // Filtering comes before the question, so an empty or wholly out-of-range selection asks
    // nothing.
    rows = RowsLastFirst(std::move(rows), m_keys.size());
    if (rows.empty())
        return;
    if (m_ui.ShowMessage("Remove selected key(s)?", "Confirm Remove", LMessageIcon::Question,
                         LMessageButtons::YesNoCancel) != LAnswer::Yes)
        return;
    for (size_t row : rows)
        m_keys.erase(m_keys.begin() + static_cast<std::ptrdiff_t>(row));
}

void LKeysPage::CmChangeKeysMacros(const std::vector<size_t>& rows) {
    // The lowest row counts, not the first one in the vector: {4, 2} edits row 2. For an empty
    // selection min_element returns end, which must be tested before it is dereferenced.
    const auto first = std::min_element(rows.begin(), rows.end());
    if (first == rows.end() || *first >= m_keys.size())
        return;
    // The form keeps a reference to an element of the vector, so the list must not grow or shrink
    // while this dialog is open.
    LSelectKeysMacroForm form(m_keys[*first], m_ui);
    LDialogValues values = LSelectKeysMacroValues{&form};
    (void)m_ui.RunDialog(values); // Cancel keeps what the dialog's buttons changed
}

bool LKeysPage::CmOk() {
    if (WriteKeysFile(KeysFilePath(), m_keys))
        return true;
    m_ui.ShowMessage(kFileOpenMessage, kFileErrorTitle, LMessageIcon::Information,
                     LMessageButtons::Ok);
    return false;
}

} // namespace sonetto
