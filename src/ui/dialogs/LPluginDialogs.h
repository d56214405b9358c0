#pragma once
// The plug-in dialogs on their forms (plugins/LPluginForms.h): "VST Plugin" (LSEVSTPluginDlg),
// "VST Configuration" (LVSTEditor: the parameter list, or the plug-in's own X11 editor in a
// QWindow), "LV2 Plugins" (LSELV2PluginDlg), an LV2 plug-in's own X11 interface (LLV2UIDlg) and
// the generic dialog of its control ports (LLV2ControlsDlg). Every button acts on the form.

#include <QDialog>

#include "controller/LUserInterface.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QWindow;

namespace sonetto {

class LSEVSTPluginDlg : public QDialog {
    Q_OBJECT
public:
    LSEVSTPluginDlg(QWidget* parent, LVSTPluginForm& form);
    void accept() override;

private:
    void ShowList();

    LVSTPluginForm& m_form;
    QLineEdit* m_folder;
    QComboBox* m_list;
    QPushButton* m_settings;
    QLabel* m_notes;
};

class LVSTEditor : public QDialog {
    Q_OBJECT
public:
    LVSTEditor(QWidget* parent, LVSTEditorForm& form);
    void accept() override;
    void done(int result) override;

private:
    LVSTEditorForm& m_form;
    QTreeWidget* m_parameters = nullptr;
    QWindow* m_window = nullptr;
    QTimer* m_idle = nullptr;
};

class LSELV2PluginDlg : public QDialog {
    Q_OBJECT
public:
    LSELV2PluginDlg(QWidget* parent, LLV2PluginForm& form);
    void accept() override;

private:
    void ShowSelection();

    LLV2PluginForm& m_form;
    QComboBox* m_list;
    QPushButton* m_settings;
    QLabel* m_reason;
};

class LLV2ControlsDlg : public QDialog {
    Q_OBJECT
public:
    LLV2ControlsDlg(QWidget* parent, LLV2ControlsForm& form);
    void accept() override;

private:
    LLV2ControlsForm& m_form;
    std::vector<QWidget*> m_editors; // one per row
};

class LLV2UIDlg : public QDialog {
    Q_OBJECT
public:
    LLV2UIDlg(QWidget* parent, LLV2UIForm& form);
    // Loads the interface into the dialog's window; false (the dialog unused) when it cannot.
    bool OpenInterface();
    void done(int result) override;

private:
    LLV2UIForm& m_form;
    QWindow* m_window;
    QWidget* m_container;
    QTimer* m_idle;
};

bool RunPluginDialog(QWidget* owner, LVSTPluginValues& values);
bool RunPluginDialog(QWidget* owner, LVSTEditorValues& values);
bool RunPluginDialog(QWidget* owner, LLV2PluginValues& values);
bool RunPluginDialog(QWidget* owner, LLV2ControlsValues& values);
bool RunPluginDialog(QWidget* owner, LLV2UIValues& values);

} // namespace sonetto
