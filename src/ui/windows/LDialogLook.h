#pragma once
// What every dialog of the editor shares in its window: the window manager's dialog type with a
// title and a close box only (no minimise or maximise buttons, which a dialog does not need), and
// margins on every side, the bottom one as wide as the others so that the buttons do not sit on
// the edge. Called once a dialog has its layout.

class QDialog;

namespace sonetto {

void LDialogLook(QDialog& dialog);

} // namespace sonetto
