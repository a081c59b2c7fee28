#include "shell/guardedtimer.h"

namespace rx::shell {

GuardedTimer::GuardedTimer(OperationGuard &guard, const QString &name, QObject *parent)
    : QObject(parent), guard_(guard)
{
    setObjectName(name);
    connect(&timer_, &QTimer::timeout, this, [this] { fire(); });
}

void GuardedTimer::setInterval(int ms)
{
    interval_ = ms > 0 ? ms : 0;
    sync();
}

void GuardedTimer::start()
{
    enabled_ = true;
    sync();
}

void GuardedTimer::stop()
{
    enabled_ = false;
    sync();
}

bool GuardedTimer::fire()
{
    if (guard_.isHeld())
        return false;
    OperationGuard::Hold hold(guard_);
    emit timeout();
    return true;
}

void GuardedTimer::sync()
{
    if (isRunning()) {
        if (!timer_.isActive() || timer_.interval() != interval_)
            timer_.start(interval_);
    } else {
        timer_.stop();
    }
}

} // namespace rx::shell
