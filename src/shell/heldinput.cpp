#include "shell/heldinput.h"

#include "shell/operationguard.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>

namespace rx::shell {

namespace {

// While a modal window the operation opened is in front, kept input for the
// window behind it waits; look again after this long.
constexpr int modalRetryMs = 50;

bool isInside(const QObject *object, const QWidget *ancestor)
{
    for (const QObject *o = object; o; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}

} // namespace

HeldInput::HeldInput(OperationGuard &guard) : guard_(guard) {}

HeldInput::~HeldInput()
{
    if (watching_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool HeldInput::isUserInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Shortcut: return true;
    default: return false;
    }
}

void HeldInput::watch()
{
    if (watching_ || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    watching_ = true;
}

void HeldInput::letThrough(QWidget *control)
{
    if (control)
        passing_.emplace_back(control);
}

void HeldInput::stopLettingThrough(QWidget *control)
{
    std::erase_if(passing_, [control](const QPointer<QWidget> &p) { return !p || p == control; });
}

bool HeldInput::mayPass(QObject *target) const
{
    for (const auto &control : passing_)
        if (control && isInside(target, control))
            return true;
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal != modalAtStart_ && isInside(target, modal);
}

bool HeldInput::eventFilter(QObject *watched, QEvent *event)
{
    if (!guard_.isHeld() || !isUserInput(event))
        return false;
    // Window-system windows pass raw input on to their widgets; it is taken
    // in there, where the control it was meant for is known. Shortcuts go to
    // the objects that own them.
    if (!watched->isWidgetType() && event->type() != QEvent::Shortcut)
        return false;
    if (mayPass(watched))
        return false;
    kept_.push_back({QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone())});
    return true;
}

void HeldInput::operationEnded()
{
    modalAtStart_ = nullptr;
    if (kept_.empty() || deliveryPosted_)
        return;
    deliveryPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            deliveryPosted_ = false;
            deliver();
        },
        Qt::QueuedConnection);
}

bool HeldInput::blockedByModal() const
{
    // Input kept for the window behind a message box of the running operation
    // goes on once the box has gone (and the operation has ended).
    QWidget *modal = QApplication::activeModalWidget();
    return modal && !isInside(kept_.front().target, modal);
}

bool HeldInput::deliver()
{
    while (!kept_.empty()) {
        // An operation runs: the end of its outermost hold brings us back.
        if (guard_.isHeld())
            return false;
        if (!kept_.front().target) {
            kept_.pop_front();
            continue;
        }
        if (blockedByModal()) {
            QTimer::singleShot(modalRetryMs, this, [this] { deliver(); });
            return false;
        }
        Kept next = std::move(kept_.front());
        kept_.pop_front();
        // Delivered now, so a click that starts an operation runs it before
        // the next kept event; input made during that operation is kept
        // behind the rest.
        QCoreApplication::sendEvent(next.target, next.event.get());
    }
    return true;
}

} // namespace rx::shell
