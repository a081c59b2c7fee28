#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace rx::shell {
class OperationGuard;
}

namespace rx::chip::ui {

// An endless operation (the communication test) must be stoppable while the
// window stays responsive. While this lives, input for the stop control acts
// at once, in any wait of the operation; other clicks and keys are kept by the
// operation guard and handed on once the operation has ended, so no second
// operation starts inside this one. pump() runs all pending events with the
// guard held, so timers still wait their turn. Closing the window counts as a
// stop request.
class StopClickPump : public QObject {
    Q_OBJECT
public:
    StopClickPump(shell::OperationGuard &guard, QWidget *window, QWidget *stopControl, std::function<void()> onStop);
    ~StopClickPump() override;

    void pump();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    shell::OperationGuard &guard_;
    QPointer<QWidget> window_;
    QPointer<QWidget> stop_;
    std::function<void()> onStop_;
};

} // namespace rx::chip::ui
