#pragma once
// The one application object of the widget tests, on the offscreen platform unless another one
// is asked for, with the notify owner the editor installs.

#include <QApplication>
#include <QString>

#include <functional>

namespace sonetto::test {

QApplication& UiApp();

// A first member of a fixture that makes sure the application exists before any widget member.
struct LUiAppFirst {
    LUiAppFirst() { UiApp(); }
};

// Runs `action` once the next modal dialog or message box is up (it closes it itself), while the
// caller goes on into the call that opens it.
void WhenModalShows(std::function<void(QWidget* modal)> action);

// Types `name` (a file name in the dialog's folder, or a whole path) into a file dialog's name box
// and presses its OK button, as a user would. QFileDialog::selectFile leaves the box alone while it
// has the keyboard focus, which depends on when the window manager activates the dialog, so the
// tests never rely on it.
void ChooseFile(QWidget* fileDialog, const QString& name);

} // namespace sonetto::test
