#include "controller/scpitransport.h"

#include <algorithm>

namespace rx::controller {

bool ScpiTransport::sendLine(const QByteArray &command)
{
    if (command.contains('\n') || command.contains('\r'))
        return false;
    const bool sent = writeBytes(command + '\n');
    if (observer_)
        observer_(Traffic::Sent, sent ? command : command + " (not sent)");
    return sent;
}

void ScpiTransport::discardInput()
{
    pending_.clear();
    skippingLine_ = false;
    takeAvailable();
}

std::optional<QByteArray> ScpiTransport::query(const QByteArray &command, int timeoutMs)
{
    discardInput();
    if (!sendLine(command))
        return std::nullopt;
    return readLine(timeoutMs);
}

std::optional<QByteArray> ScpiTransport::takeLine()
{
    for (;;) {
        const qsizetype end = pending_.indexOf('\n');
        if (end < 0) {
            if (pending_.size() > maxReplyBytes) {
                // Too long to be a reply; drop it and the rest of it as it comes.
                pending_.clear();
                skippingLine_ = true;
            }
            return std::nullopt;
        }
        QByteArray line = pending_.left(end);
        pending_.remove(0, end + 1);
        if (skippingLine_) {
            skippingLine_ = false;
            continue;
        }
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > maxReplyBytes)
            continue;
        return line;
    }
}

std::optional<QByteArray> ScpiTransport::readLine(int timeoutMs)
{
    const qint64 deadline = clock_.nowMs() + std::max(0, timeoutMs);
    pending_ += takeAvailable();
    for (;;) {
        if (auto line = takeLine()) {
            if (observer_)
                observer_(Traffic::Received, *line);
            return line;
        }
        const qint64 left = deadline - clock_.nowMs();
        if (left <= 0 || closed()) {
            if (observer_)
                observer_(Traffic::NothingCame, QByteArray());
            return std::nullopt;
        }
        const int wait = static_cast<int>(std::min<qint64>(left, std::max(1, waitSliceMs())));
        const qint64 before = clock_.nowMs();
        waitForBytes(wait);
        const QByteArray got = takeAvailable();
        if (got.isEmpty()) {
            // Nothing came: make sure the Clock moved by the wait, so a real
            // wait under a virtual clock (or a line that reports input and
            // delivers none) still reaches the deadline instead of spinning.
            const qint64 moved = clock_.nowMs() - before;
            if (moved < wait)
                clock_.sleepMs(static_cast<int>(wait - moved));
        }
        pending_ += got;
        if (idleHook_)
            idleHook_();
    }
}

} // namespace rx::controller
