#include "chip/ui/stopclickpump.h"

#include "shell/operationguard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace rx::chip::ui {

namespace {
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

bool isInside(QObject *object, const QWidget *ancestor)
{
    for (QObject *o = object; o; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}
} // namespace

StopClickPump::StopClickPump(shell::OperationGuard &guard, QWidget *window, QWidget *stopControl,
                             std::function<void()> onStop)
    : guard_(guard), window_(window), stop_(stopControl), onStop_(std::move(onStop))
{
    qApp->installEventFilter(this);
}

StopClickPump::~StopClickPump()
{
    qApp->removeEventFilter(this);
}

void StopClickPump::pump()
{
    shell::OperationGuard::Hold hold(guard_);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool StopClickPump::mayReceiveInput(QObject *target) const
{
    if (stop_ && isInside(target, stop_))
        return true;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && isInside(target, modal))
        return true;
    // Windows (QWindow) get the raw input first and pass it on to the widgets.
    return !target->isWidgetType();
}

bool StopClickPump::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == window_ && onStop_)
        onStop_();
    if (isUserInput(event->type()) && !mayReceiveInput(watched))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace rx::chip::ui
