/*
 * Builds a standard button row owned by the dialog and wires its signals to it.
 */
#include "dialogs/LDialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>

#include "windows/LHelp.h"

namespace sonetto {

QDialogButtonBox* MakeDialogButtons(QDialog* dialog, const char* helpAnchor, bool help) {
    auto flags = QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    if (help)
        flags |= QDialogButtonBox::Help;
    auto* buttons = new QDialogButtonBox(flags, dialog);
    // accept is virtual, so a dialog's own override runs and can refuse to close.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The lambda keeps only the pointer, so the anchor text must outlive the dialog, as a literal
    // does.
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog,
                     [helpAnchor] { LOpenHelp(helpAnchor); });
    return buttons;
}

} // namespace sonetto
