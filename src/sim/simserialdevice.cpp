/*
 * A serial line to the simulated adapter on a virtual clock. write hands the request to the
 * adapter, which returns timed chunks that are queued by arrival time. readAll delivers the chunks
 * that are due, and waitForInput advances the clock to the earliest one. An armed empty read makes
 * the first readAll after the next write return nothing while the queue is kept.
 */
#include "sim/simserialdevice.h"

#include <algorithm>

namespace rx::sim {

QByteArray SimSerialDevice::readAll()
{
    QByteArray out;
    if (emptyReadPending_) {
        emptyReadPending_ = false;
        return out;
    }
    while (!queue_.empty() && queue_.front().atMs <= clock_.nowMs()) {
        out += queue_.front().bytes;
        queue_.pop_front();
    }
    return out;
}

bool SimSerialDevice::write(const QByteArray &bytes)
{
    // Arming takes effect only at the next write, so a read before that request still gets its
    // bytes; while the empty read is pending, waitForInput reports input at once.
    emptyReadPending_ = emptyReadArmed_;
    emptyReadArmed_ = false;
    // Bytes leave the adapter in order; keep the queue in time order too.
    for (auto &chunk : adapter_.receive(bytes, clock_.nowMs())) {
        auto at = std::upper_bound(queue_.begin(), queue_.end(), chunk.atMs,
                                   [](qint64 t, const TimedChunk &c) { return t < c.atMs; });
        queue_.insert(at, std::move(chunk));
    }
    return true;
}

bool SimSerialDevice::waitForInput(int timeoutMs)
{
    if (emptyReadPending_)
        return true;
    const qint64 deadline = clock_.nowMs() + std::max(0, timeoutMs);
    qint64 next = -1;
    // The whole queue is searched because injectInput appends at the current time without sorting,
    // so the front is not always the earliest chunk.
    for (const auto &c : queue_)
        if (next < 0 || c.atMs < next)
            next = c.atMs;
    if (next >= 0 && next <= deadline) {
        clock_.advanceTo(next);
        return true;
    }
    clock_.advanceTo(deadline);
    return false;
}

std::unique_ptr<SerialDevice> SimPortProvider::open(int portNumber)
{
    // Any other number gives null. Each open makes a new device that shares the adapter and clock,
    // and the caller owns it; last_ only points at it.
    if (portNumber != portNumber_)
        return nullptr;
    auto device = std::make_unique<SimSerialDevice>(adapter_, clock_);
    last_ = device.get();
    ++opens_;
    return device;
}

} // namespace rx::sim
