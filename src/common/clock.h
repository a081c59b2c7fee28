#pragma once

#include <QtGlobal>

#include <functional>

namespace rx {

// Every pause and every wait for the adapter goes through a Clock, so tests can
// run whole workflows on virtual time and the simulator sees the same time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
    virtual void sleepMs(int ms) = 0;
};

// Wall-clock time. While sleeping it calls the idle hook in short slices so a
// window can keep painting during a long pause.
class SystemClock final : public Clock {
public:
    qint64 nowMs() const override;
    void sleepMs(int ms) override;
    void setIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }

private:
    std::function<void()> idleHook_;
};

// Time that only moves when someone sleeps or advances it.
class VirtualClock final : public Clock {
public:
    qint64 nowMs() const override { return now_; }
    void sleepMs(int ms) override
    {
        if (ms > 0)
            now_ += ms;
    }
    void advanceTo(qint64 t)
    {
        if (t > now_)
            now_ = t;
    }

private:
    qint64 now_ = 0;
};

} // namespace rx
