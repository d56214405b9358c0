/*
 * Fixes a dialog's window flags and, when a layout is present, takes the margins from the dialog's
 * own style; without a layout the margins step is skipped.
 */
#include "windows/LDialogLook.h"

#include <QDialog>
#include <QLayout>
#include <QStyle>

#include <algorithm>

namespace sonetto {

void LDialogLook(QDialog& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    QLayout* layout = dialog.layout();
    if (!layout)
        return;
    QStyle* style = dialog.style();
    const int side = style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &dialog);
    const int top = style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, &dialog);
    const int bottom = style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, &dialog);
    // Style margins of 9, 9 and 11 give a bottom margin of 15.
    layout->setContentsMargins(side, top, side, std::max({bottom, top, side}) + 4);
}

} // namespace sonetto
