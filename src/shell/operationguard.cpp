#include "shell/operationguard.h"

#include <QCoreApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace rx::shell {

void OperationGuard::pumpEvents()
{
    // A paint that itself waits must not pump again underneath.
    if (pumping_ || !QCoreApplication::instance())
        return;
    Hold hold(*this);
    pumping_ = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    pumping_ = false;
}

std::function<void()> OperationGuard::idleHook()
{
    return [this] { pumpEvents(); };
}

bool OperationGuard::deferClose(QWidget *window, QCloseEvent *event)
{
    if (!isHeld())
        return false;
    event->ignore();
    QPointer<QWidget> target(window);
    QTimer::singleShot(50, window, [target] {
        if (target)
            target->close();
    });
    return true;
}

} // namespace rx::shell
