/*
 * Builds one tool button from its spec and routes its signals to one callback as an id and a code.
 * The ids 115 and 116 report press and release, the others a completed click. The lambdas hold
 * copies of the id and the callback, so neither has to outlive the call.
 */
#include "windows/LTransportButtons.h"

#include <QToolButton>

#include "windows/LArtwork.h"

namespace sonetto {

QToolButton* LMakeTransportButton(QWidget* parent, const LTransportButton& spec,
                                  std::function<void(int id, int code)> notify) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString("id%1").arg(spec.id));
    button->setIcon(LArtwork(spec.image));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(spec.tooltip);
    button->setCheckable(spec.check);
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::NoFocus);
    const int id = spec.id;
    if (id == 115 || id == 116) {
        QObject::connect(button, &QToolButton::pressed, button,
                         [id, notify] { notify(id, kNotifyHoldDown); });
        QObject::connect(button, &QToolButton::released, button,
                         [id, notify] { notify(id, kNotifyHoldUp); });
    } else {
        QObject::connect(button, &QToolButton::clicked, button,
                         [id, notify, button, check = spec.check] {
                             // Qt has already toggled a checkable button when clicked arrives, so
                             // this flips it back before the owner hears of the click.
                             if (check)
                                 button->setChecked(!button->isChecked());
                             notify(id, kNotifyClicked);
                         });
    }
    return button;
}

} // namespace sonetto
