/*
 * Keeps one stop control usable during an endless operation. The constructor lets that control
 * through the guard's held input, and the destructor withdraws it. pump() hands event processing
 * to the guard, and a Close event on the window calls the stop callback.
 */
#include "chip/ui/stopclickpump.h"

#include "shell/heldinput.h"
#include "shell/operationguard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace rx::chip::ui {

StopClickPump::StopClickPump(shell::OperationGuard &guard, QWidget *window, QWidget *stopControl,
                             std::function<void()> onStop)
    : guard_(guard), window_(window), stop_(stopControl), onStop_(std::move(onStop))
{
    guard_.heldInput().letThrough(stopControl);
    if (window)
        window->installEventFilter(this);
}

StopClickPump::~StopClickPump()
{
    guard_.heldInput().stopLettingThrough(stop_);
    // The QPointer is null once the window is destroyed, so removal is skipped then.
    if (window_)
        window_->removeEventFilter(this);
}

void StopClickPump::pump()
{
    guard_.pumpEvents();
}

bool StopClickPump::eventFilter(QObject *watched, QEvent *event)
{
    // The Close event is not consumed, so the window still closes after onStop_ runs.
    if (event->type() == QEvent::Close && watched == window_ && onStop_)
        onStop_();
    return QObject::eventFilter(watched, event);
}

} // namespace rx::chip::ui
