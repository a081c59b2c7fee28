#include "shell/guardedtimer.h"

#include "shell/heldinput.h"

namespace rx::shell {

namespace {
constexpr int retryMs = 10;
}

GuardedTimer::GuardedTimer(OperationGuard &guard, const QString &name, QObject *parent) : QObject(parent), guard_(guard)
{
    setObjectName(name);
    connect(&timer_, &QTimer::timeout, this, [this] { fire(); });
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &GuardedTimer::retryDeferred);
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
    if (guard_.isHeld()) {
        // Dropping it instead would starve a timer whose ticks keep falling
        // inside another timer's exchanges.
        if (isRunning() && !retry_.isActive())
            retry_.start(retryMs);
        return false;
    }
    retry_.stop();
    // Input kept during the last operation goes first: a click made during
    // one tick is carried out before the next.
    guard_.heldInput().deliver();
    OperationGuard::Hold hold(guard_);
    emit timeout();
    return true;
}

void GuardedTimer::retryDeferred()
{
    if (isRunning())
        fire();
}

void GuardedTimer::sync()
{
    if (isRunning()) {
        if (!timer_.isActive() || timer_.interval() != interval_)
            timer_.start(interval_);
    } else {
        timer_.stop();
        retry_.stop();
    }
}

} // namespace rx::shell
