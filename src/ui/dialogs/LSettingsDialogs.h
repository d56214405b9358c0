#pragma once
// The options sheet (File > Settings...) and the dialogs of its Keys page: "Press Key"
// (LKeyChangeDlg), "Select Keys/Macros" (SelectKeysMacroDlg, template 30) and "Add Command"
// (AddKeysCommandDlg, template 27). They show the controller's forms (controller/LSettingsSheet.h,
// controller/LKeysPage.h) and call them for every button; controls carry the template ids as
// object names ("id101").

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QDialog>

#include "controller/LUserInterface.h"

class QEvent;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace sonetto {

class LSelectKeysMacroForm;
class LSettingsSheet;

// "Press Key": "Press key or key combination." and Cancel. The first key-down that PressKeyStep
// chooses ends it with its key code; Enter and repeats do nothing, Esc cancels. Keys reach it
// before any shortcut, Tab and Alt included.
class LKeyChangeDlg : public QDialog {
    Q_OBJECT
public:
    explicit LKeyChangeDlg(QWidget* parent);
    std::optional<uint32_t> Key() const { return m_key; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::optional<uint32_t> m_key;
};

// Template 30 "Select Keys/Macros" on a form: the key (101) with "Change" (102), the commands
// (103, several rows may be selected) with "Add" (104) and "Remove" (105, while rows are
// selected). It opens with the focus on "Add".
class SelectKeysMacroDlg : public QDialog {
    Q_OBJECT
public:
    SelectKeysMacroDlg(QWidget* parent, LSelectKeysMacroForm& form);

private:
    void InitMacroList();

    LSelectKeysMacroForm& m_form;
    QLineEdit* m_key;
    QListWidget* m_list;
    QPushButton* m_remove;
};

// Template 27 "Add Command": the macro commands in table order (several rows may be selected;
// a double click acts as OK).
class AddKeysCommandDlg : public QDialog {
    Q_OBJECT
public:
    explicit AddKeysCommandDlg(QWidget* parent);
    // The selected rows, in row order.
    std::vector<size_t> Rows() const;

private:
    QListWidget* m_list;
};

// The sheet "Settings" on the controller's sheet form: the tabs "General", "Audio Processing" and
// "Keys", OK, Cancel and Help. OK puts what the controls show into the forms and closes only when
// the sheet's form accepts; otherwise the refusing page is shown.
class LSettingsSheetDlg : public QDialog {
    Q_OBJECT
public:
    LSettingsSheetDlg(QWidget* parent, LSettingsSheet& sheet);
    void accept() override;
    QTabWidget* Tabs() const { return m_tabs; }

private:
    LSettingsSheet& m_sheet;
    QTabWidget* m_tabs;
    std::function<void()> m_storeGeneral;
    std::function<void()> m_storeAudio;
};

// Runs the dialog of a record; true on OK.
std::optional<uint32_t> RunKeyChangeDialog(QWidget* owner);
bool RunSettingsDialog(QWidget* owner, LSelectKeysMacroValues& values);
bool RunSettingsDialog(QWidget* owner, LAddKeysCommandValues& values);
bool RunSettingsDialog(QWidget* owner, LSettingsValues& values);

} // namespace sonetto
