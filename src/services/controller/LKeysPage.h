#pragma once
// The forms of the key macro dialogs, without widgets: the "Keys" page of the options sheet, the
// "Select Keys/Macros" dialog on one macro, and the rule of the "Press Key" dialog. The dialogs
// (ui/dialogs/LKeysDialogs) show what the forms hold and call them for every button; each form
// asks for the dialogs it opens through LUserInterface, so all of it runs in a test.
//
// The Keys page edits the main window's macro list itself: an added, removed or changed macro
// acts at once, also when the sheet is then cancelled. Only the sheet's OK writes the list to
// "keys.dat"; opening the sheet again reads the file again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "projects/LKeysFile.h"

namespace sonetto {

class LUserInterface;

// The path of "keys.dat" in the "Current" data folder; empty when there is no such folder.
std::string KeysFilePath();

// What the "Press Key" dialog does with a key-down.
enum class LPressKeyStep {
    kIgnore, // consumed and nothing happens: Enter (it cannot be bound), a held key repeating
    kPassOn, // the dialog's ordinary handling: Shift, Ctrl or Alt alone, Esc (which cancels),
             // keys without a number
    kChosen, // the dialog ends with this key code
};
LPressKeyStep PressKeyStep(uint32_t keyCode, bool repeat);

// Template 30 "Select Keys/Macros" on one macro: the key text (field 101) with "Change" (102),
// and the macro's commands (list box 103) with "Add" (104) and "Remove" (105). OK always
// succeeds; Cancel keeps what the buttons did to the macro.
class LSelectKeysMacroForm {
public:
    LSelectKeysMacroForm(LSEMacroKeys& entry, LUserInterface& ui) : m_entry(entry), m_ui(ui) {}

    const LSEMacroKeys& Entry() const { return m_entry; }
    std::string KeyText() const;
    // The list box's rows: each command's name, "(command %u)" for an id outside the table.
    std::vector<std::string> CommandTexts() const;
    // "Change": "Press Key"; a key chosen becomes the macro's.
    void CmChangeKey();
    // "Add": "Add Command"; on OK one command per selected row is appended, in row order.
    void CmAddCommand();
    // "Remove": the commands of the selected rows go.
    void CmRemoveCommand(std::vector<size_t> rows);

private:
    LSEMacroKeys& m_entry;
    LUserInterface& m_ui;
};

// One row of the Keys page's list.
struct LKeysRow {
    std::string keys;   // the key text
    std::string macros; // the command texts joined by "->"
};

// Template 28 "Keys": list 101 ("Keys", "Macros") with "Add" (102), "Remove" (103) and "Change"
// (104); Remove and Change act on the selected rows.
class LKeysPage {
public:
    LKeysPage(LSEMacroKeysList& keys, LUserInterface& ui) : m_keys(keys), m_ui(ui) {}

    // Empties the main window's list and reads "keys.dat" into it; a file of another version shows
    // kFileVersionMessage and leaves the list empty, a missing one leaves it empty silently.
    void InitDialog();
    std::vector<LKeysRow> Rows() const;
    // "Add": "Press Key" (nothing happens without a key), then "Select Keys/Macros" on a new
    // macro of that key, which is appended to the list on OK. True when one was appended.
    bool CmAddKeysMacros();
    // "Remove": asks "Remove selected key(s)?"; on Yes the macros of the selected rows go.
    void CmRemoveKeysMacros(std::vector<size_t> rows);
    // "Change": "Select Keys/Macros" on the macro of the first selected row.
    void CmChangeKeysMacros(const std::vector<size_t>& rows);
    // The sheet's OK: writes the list to "keys.dat". When it cannot, kFileOpenMessage is shown and
    // false keeps the sheet open (the list stays as edited).
    bool CmOk();

private:
    LSEMacroKeysList& m_keys;
    LUserInterface& m_ui;
};

} // namespace sonetto
