/*
 * Reads requests from the pseudo-terminal as they arrive and hands them to the adapter with a
 * timestamp. The timed reply chunks the adapter returns are queued in a deque kept sorted by due
 * time. sendDue writes every chunk already due and rearms a single-shot precise timer for the next
 * one, so both the read handler and the timer drive sending.
 */
#include "simserver.h"

#include <algorithm>

SimServer::SimServer(PtyEndpoint &pty, rx::sim::SimAdapter &adapter, rx::Clock &clock, bool paced, QObject *parent)
    : QObject(parent), pty_(pty), adapter_(adapter), clock_(clock), paced_(paced),
      notifier_(pty.fd(), QSocketNotifier::Read)
{
    sendTimer_.setSingleShot(true);
    sendTimer_.setTimerType(Qt::PreciseTimer);
    connect(&notifier_, &QSocketNotifier::activated, this, &SimServer::onReadable);
    connect(&sendTimer_, &QTimer::timeout, this, &SimServer::sendDue);
}

void SimServer::onReadable()
{
    const QByteArray in = pty_.readAvailable();
    if (in.isEmpty())
        return;
    qint64 now = clock_.nowMs();
    // With pacing, the request took its wire time to reach the adapter.
    if (paced_)
        now += static_cast<qint64>(in.size() * PtyEndpoint::characterTimeMs + 0.5);
    const auto chunks = adapter_.receive(in, now);
    // In time order: a late reply must not hold back the replies due before it.
    for (const auto &chunk : chunks) {
        // upper_bound places a chunk after any others due at the same time, so equal times keep
        // the order the adapter gave.
        const auto at = std::upper_bound(outgoing_.begin(), outgoing_.end(), chunk.atMs,
                                         [](qint64 t, const rx::sim::TimedChunk &c) { return t < c.atMs; });
        outgoing_.insert(at, chunk);
    }
    emit requestHandled();
    sendDue();
}

void SimServer::sendDue()
{
    // The clock is read again on each pass, because a paced write sleeps between bytes and later
    // chunks may fall due meanwhile.
    while (!outgoing_.empty() && outgoing_.front().atMs <= clock_.nowMs()) {
        pty_.write(outgoing_.front().bytes, paced_);
        outgoing_.pop_front();
    }
    if (!outgoing_.empty())
        sendTimer_.start(static_cast<int>(std::max<qint64>(0, outgoing_.front().atMs - clock_.nowMs())));
}
