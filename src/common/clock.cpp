/*
 * Gives milliseconds from the steady clock and a sleep. When an idle hook is set, the sleep wakes
 * in slices of at most 15 ms to call the hook, so other work can keep running during the wait.
 */
#include "common/clock.h"

#include <chrono>
#include <thread>

namespace rx {

qint64 SystemClock::nowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::sleepMs(int ms)
{
    if (ms <= 0)
        return;
    if (!idleHook_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    constexpr int slice = 15;
    const qint64 end = nowMs() + ms;
    // The hook runs before each slice, and the time left is measured again after it. A slow hook
    // shortens the sleeps, and one longer than ms ends the loop after a single call.
    for (qint64 left = ms; left > 0; left = end - nowMs()) {
        idleHook_();
        left = end - nowMs();
        if (left > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(left, slice)));
    }
}

} // namespace rx
