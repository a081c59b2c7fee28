#pragma once

#include "shell/operationguard.h"

#include <QObject>
#include <QTimer>

namespace rx::shell {

// A periodic timer as the windows' timers behave: enabled and interval are
// separate, an interval of 0 never fires, and a tick that comes due while
// another operation holds the guard waits until that operation has ended
// (several such ticks make one). The tick itself holds the guard. User input
// kept during an operation is handed on before the next tick.
class GuardedTimer : public QObject {
    Q_OBJECT
public:
    GuardedTimer(OperationGuard &guard, const QString &name, QObject *parent = nullptr);

    void setInterval(int ms);
    int interval() const { return interval_; }
    void start();
    void stop();
    bool isEnabled() const { return enabled_; }
    // Enabled with a non-zero interval.
    bool isRunning() const { return enabled_ && interval_ > 0; }

    // One tick now, unless the guard is held; true when the tick ran. A tick
    // that could not run is tried again once the guard is free.
    bool fire();

signals:
    void timeout();

private:
    void sync();
    void retryDeferred();

    OperationGuard &guard_;
    QTimer timer_;
    QTimer retry_;
    int interval_ = 0;
    bool enabled_ = false;
};

} // namespace rx::shell
