#pragma once
// The progress window of the editor: a small modeless window with the application icon, two text
// lines (id100, id101), a bar from 0 to 100 (id102), the product name and a Cancel button (id2).
// While it is open the window that started the operation is disabled; Cancel, Esc and closing
// the window all cancel. IsCancelled dispatches the Qt events that are waiting, so the program
// stays responsive while an operation runs on the user-interface thread.
//
// The thread must run a Qt application with an LQtNotifyOwner installed (the editor's main does),
// so that the waits of the framework wake for window events too.

#include <memory>
#include <string>

#include "process/LProgressDialog.h"

class QWidget;
class QDialog;
class QLabel;
class QProgressBar;

namespace sonetto {

// A widget as the owner of a progress window: disabled while the operation runs, active again
// afterwards.
class LQtProgressOwner : public LProgressOwner {
public:
    explicit LQtProgressOwner(QWidget* widget) : m_widget(widget) {}
    void SetEnabled(bool enabled) override;
    void Activate() override;
    QWidget* Widget() const { return m_widget; }

private:
    QWidget* m_widget;
};

class LQtProgressDialog : public LProgressDialog {
public:
    explicit LQtProgressDialog(std::string title);
    ~LQtProgressDialog() override;

    // A message box titled "Error" with the exclamation icon, over the progress window (or over the
    // owner when the window is gone).
    void ShowError(std::string_view text) override;

    // The window while it is open (for tests and for dialogs an operation opens over it).
    QDialog* Window() const;

protected:
    bool CreateProgressWindow(LProgressOwner* owner) override;
    void DestroyProgressWindow() override;
    void ShowText(int line, std::string_view text) override;
    void ShowPercent(int percent) override;
    void PumpEvents() override;

private:
    class ProgressWindow;
    ProgressWindow* m_window = nullptr; // owned by Qt's object tree or deleted on close
    QWidget* m_ownerWidget = nullptr;
};

} // namespace sonetto
