#include "app/LQtNotifyOwner.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <vector>

#include "base/LTrace.h"
#include "process/LSignalObject.h"

namespace sonetto {

LQtNotifyOwner::LQtNotifyOwner()
    : m_context(std::make_unique<QObject>()), m_previous(InstallForCurrentThread(this)) {
    if (!QCoreApplication::instance())
        LTRACE("LQtNotifyOwner::LQtNotifyOwner made before the application object");
}

LQtNotifyOwner::~LQtNotifyOwner() {
    InstallForCurrentThread(m_previous);
}

void LQtNotifyOwner::Post(std::function<void()> work) {
    // Queued calls to a destroyed context are dropped by Qt with the object.
    QMetaObject::invokeMethod(m_context.get(), std::move(work), Qt::QueuedConnection);
}

void LQtNotifyOwner::Pump() {
    QCoreApplication::processEvents();
}

int LQtNotifyOwner::WaitForWork(std::span<const int> handles, int milliseconds) {
    int woke = LWaitForHandles(handles, 0);
    if (woke != kWaitTimedOut || milliseconds == 0)
        return woke;

    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    for (const int handle : handles)
        if (handle >= 0)
            notifiers.push_back(std::make_unique<QSocketNotifier>(handle, QSocketNotifier::Read));
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    if (milliseconds > 0)
        timer.start(milliseconds);

    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    woke = LWaitForHandles(handles, 0);
    if (woke != kWaitTimedOut)
        return woke;
    if (milliseconds > 0 && !timer.isActive())
        return kWaitTimedOut;
    return kWokeForWork;
}

} // namespace sonetto
