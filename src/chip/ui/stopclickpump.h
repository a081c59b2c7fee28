#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace rx::shell { class OperationGuard; }

namespace rx::chip::ui {

// An endless operation (the communication test) must be stoppable while the
// window stays responsive. While installed, this filter lets user input
// reach only the stop control and any modal message box; every other click
// or key in the window is dropped, so no second operation can start. pump()
// runs all pending events with the operation guard held, so timers still
// wait their turn. Closing the window counts as a stop request.
class StopClickPump : public QObject {
    Q_OBJECT
public:
    StopClickPump(shell::OperationGuard &guard, QWidget *window, QWidget *stopControl,
                  std::function<void()> onStop);
    ~StopClickPump() override;

    void pump();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool mayReceiveInput(QObject *target) const;

    shell::OperationGuard &guard_;
    QPointer<QWidget> window_;
    QPointer<QWidget> stop_;
    std::function<void()> onStop_;
};

} // namespace rx::chip::ui
