#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <memory>
#include <vector>

class QEvent;

namespace rx::shell {

class OperationGuard;

// User input (clicks, keys, wheel) that arrives while an operation holds the
// guard. Qt's own way of holding input back during a wait (processing events
// without user input) leaves it in the window system's queue, where on X11 it
// can stay until some later event wakes the queue. Instead, every event is
// taken in while the guard is held and kept here, and once the operation has
// ended the kept events go to their widgets in the order they came. A widget
// that has gone is skipped; a widget disabled meanwhile drops the click
// itself, as a disabled control does.
class HeldInput : public QObject {
    Q_OBJECT
public:
    explicit HeldInput(OperationGuard &guard);
    ~HeldInput() override;

    static bool isUserInput(const QEvent *event);

    // Watches the application's events; done when the first operation starts
    // (the application may not exist when the guard is made).
    void watch();

    // Input for this control acts at once, even while the guard is held (the
    // stop button of an endless operation).
    void letThrough(QWidget *control);
    void stopLettingThrough(QWidget *control);

    // The outermost hold has ended: hand the kept input on as soon as no
    // operation is running.
    void operationEnded();
    // Hands the kept input on now, unless an operation is still running.
    // True when nothing is kept any more.
    bool deliver();

    int pending() const { return static_cast<int>(kept_.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Kept {
        QPointer<QObject> target;
        std::unique_ptr<QEvent> event;
    };

    bool mayPass(QObject *target) const;
    bool blockedByModal() const;

    OperationGuard &guard_;
    std::deque<Kept> kept_;
    std::vector<QPointer<QWidget>> passing_;
    // The modal window in front when the outermost hold began; a modal window
    // opened by the operation itself (a message box) gets its input at once.
    QPointer<QWidget> modalAtStart_;
    bool watching_ = false;
    bool deliveryPosted_ = false;
    bool delivering_ = false;

    friend class OperationGuard;
};

} // namespace rx::shell
