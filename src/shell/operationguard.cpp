#include "shell/operationguard.h"

#include "shell/heldinput.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace rx::shell {

OperationGuard::OperationGuard() : input_(std::make_unique<HeldInput>(*this)) {}

OperationGuard::~OperationGuard() = default;

void OperationGuard::enter()
{
    if (depth_++ == 0) {
        input_->watch();
        input_->modalAtStart_ = QApplication::activeModalWidget();
    }
}

void OperationGuard::leave()
{
    if (--depth_ == 0)
        input_->operationEnded();
}

void OperationGuard::pumpEvents()
{
    // A paint that itself waits must not pump again underneath.
    if (pumping_ || !QCoreApplication::instance())
        return;
    Hold hold(*this);
    pumping_ = true;
    // All events, user input included: HeldInput takes the input in while
    // the guard is held. Leaving input to the window system instead can
    // strand it there (on X11, until the next event of any kind arrives).
    QCoreApplication::processEvents(QEventLoop::AllEvents);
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
