#pragma once
// The button row of the program's small dialogs.

class QDialog;
class QDialogButtonBox;

namespace sonetto {

// OK, Cancel and (unless `help` is false) Help, in the dialog; OK and Cancel accept and reject it,
// Help opens the manual at `helpAnchor` ("edit.html#new-file").
QDialogButtonBox* MakeDialogButtons(QDialog* dialog, const char* helpAnchor, bool help = true);

} // namespace sonetto
