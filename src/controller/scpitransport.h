#pragma once

#include "common/clock.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace rx::controller {

// A line to an SCPI instrument: commands go out one per line ending in "\n",
// replies come back as lines ("\n" or "\r\n"). Every wait is bounded by the
// Clock, so a test on virtual time and a program on the wall clock see the
// same time-outs, and nothing waits or spins forever.
class ScpiTransport {
public:
    // A line longer than this is no reply: it is dropped as if it never came.
    static constexpr qsizetype maxReplyBytes = 1024;

    virtual ~ScpiTransport() = default;
    ScpiTransport(const ScpiTransport &) = delete;
    ScpiTransport &operator=(const ScpiTransport &) = delete;

    // Sends one command or query; the line ending is added here. False when
    // the line failed or the command holds a line ending of its own.
    bool sendLine(const QByteArray &command);
    // The next reply line without its ending; nothing when no whole line
    // came within timeoutMs (the Clock's milliseconds) or the line closed.
    std::optional<QByteArray> readLine(int timeoutMs);
    // Drops what came unasked, such as a reply that arrived after its time-out,
    // so it cannot pass for the answer to the next query.
    void discardInput();
    // Drops stale input, sends the query and reads its reply line.
    std::optional<QByteArray> query(const QByteArray &command, int timeoutMs);

    // Called while waiting for a reply, so a window can keep painting.
    void setIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }
    // Hears every line sent and received, and every wait that ended with
    // nothing, for exchange logs.
    enum class Traffic { Sent, Received, NothingCame };
    using TrafficObserver = std::function<void(Traffic traffic, const QByteArray &line)>;
    void setTrafficObserver(TrafficObserver observer) { observer_ = std::move(observer); }
    Clock &clock() { return clock_; }

    // Where the line goes, for messages: a device path or HOST:PORT.
    virtual QString name() const = 0;

protected:
    explicit ScpiTransport(Clock &clock) : clock_(clock) {}

    virtual bool writeBytes(const QByteArray &bytes) = 0;
    // Everything received so far, without waiting.
    virtual QByteArray takeAvailable() = 0;
    // Waits up to timeoutMs for input; may return early. A device on virtual
    // time moves its clock; one on real time lets the wall clock run.
    virtual void waitForBytes(int timeoutMs) = 0;
    // The longest single wait: a real socket waits in short slices so the
    // Clock, not the socket, decides when the time is up.
    virtual int waitSliceMs() const { return idleHook_ ? idleSliceMs : 1 << 30; }
    // True once the other end has gone and no more bytes can come.
    virtual bool closed() const { return false; }

    static constexpr int idleSliceMs = 15;

private:
    std::optional<QByteArray> takeLine();

    Clock &clock_;
    std::function<void()> idleHook_;
    TrafficObserver observer_;
    QByteArray pending_;
    bool skippingLine_ = false; // inside an over-long line, up to its ending
};

} // namespace rx::controller
