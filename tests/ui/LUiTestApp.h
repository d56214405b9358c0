#pragma once
// The one application object of the widget tests, on the offscreen platform unless another one
// is asked for, with the notify owner the editor installs.

#include <QApplication>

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

} // namespace sonetto::test
