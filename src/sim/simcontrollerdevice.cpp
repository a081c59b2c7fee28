/*
 * Simulates the serial line to the pressure controller on the bench clock. A write is split into
 * lines, each answer from the controller is queued to arrive replyDelayMs_ later, and reads return
 * only bytes whose time has come. queue_ is kept sorted by arrival time, and waitForInput moves
 * the shared clock forward instead of sleeping.
 */
#include "sim/simcontrollerdevice.h"

#include <algorithm>

namespace rx::sim {

QByteArray SimControllerDevice::readAll()
{
    QByteArray out;
    // The loop stops at the first chunk still in the future. The queue is sorted, so every later
    // chunk is in the future too.
    while (!queue_.empty() && queue_.front().atMs <= clock_.nowMs()) {
        out += queue_.front().bytes;
        queue_.pop_front();
    }
    return out;
}

bool SimControllerDevice::write(const QByteArray &bytes)
{
    // Lines the controller does not answer get no reply and queue nothing.
    for (const QByteArray &line : lines_.feed(bytes))
        if (const auto reply = controller_.answer(line))
            arrive({clock_.nowMs() + replyDelayMs_, *reply + '\n'});
    return true;
}

void SimControllerDevice::arrive(TimedChunk chunk)
{
    // In time order, so bytes are read in the order they arrive.
    const auto at = std::upper_bound(queue_.begin(), queue_.end(), chunk.atMs,
                                     [](qint64 t, const TimedChunk &c) { return t < c.atMs; });
    // upper_bound puts a chunk after any chunk with the same time, so replies due together keep
    // the order they were made.
    queue_.insert(at, std::move(chunk));
}

bool SimControllerDevice::waitForInput(int timeoutMs)
{
    // A negative timeout counts as 0, so the clock never moves back.
    const qint64 deadline = clock_.nowMs() + std::max(0, timeoutMs);
    // The clock goes only as far as the first arrival. For example, at 100 ms with a 50 ms
    // timeout, a chunk due at 120 sets the clock to 120 and returns true. A chunk due at 200 sets
    // it to 150 and returns false.
    if (!queue_.empty() && queue_.front().atMs <= deadline) {
        clock_.advanceTo(queue_.front().atMs);
        return true;
    }
    clock_.advanceTo(deadline);
    return false;
}

} // namespace rx::sim
