#pragma once

#include "common/clock.h"
#include "common/serialdevice.h"
#include "sim/simadapter.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

namespace rx::sim {

// What the simulated SCPI instruments (pressure controller, temperature
// chamber) share: reading a header in its short form, reading a decimal,
// the error queue, splitting a byte stream into lines, and an in-process
// line on virtual time.

// A header in its short upper-case form without the leading colon, the "?"
// of a query kept: ":SOURce:PRESsure?" → "SOUR:PRES?".
QString scpiShortHeader(const QString &header);

// A decimal number as SCPI writes one (NR1, NR2 or NR3); nothing for anything else.
std::optional<double> scpiDecimal(const QString &text);

// The ":SYST:ERR?" queue: at most ten entries, the oldest answered first.
class SimScpiErrors {
public:
    void push(int code, const char *text);
    // The oldest entry, or 0,"No error".
    QByteArray take();
    void clear() { errors_.clear(); }

private:
    std::deque<QByteArray> errors_;
};

// Splits a byte stream into lines ("\n" or "\r\n"); a line longer than
// maxLineBytes is dropped whole.
class SimLineSplitter {
public:
    static constexpr qsizetype maxLineBytes = 1024;
    QList<QByteArray> feed(const QByteArray &bytes);

private:
    QByteArray pending_;
    bool discarding_ = false;
};

// An in-process serial line to a simulated SCPI instrument on virtual time:
// each reply comes replyDelayMs after its query, and waiting for input moves
// the clock to the moment it arrives.
class SimScpiDevice : public SerialDevice {
public:
    // One line without its ending in, the reply line without its ending out (or nothing).
    using Answer = std::function<std::optional<QByteArray>(const QByteArray &line)>;

    SimScpiDevice(Answer answer, VirtualClock &clock, int replyDelayMs)
        : answer_(std::move(answer)), clock_(clock), replyDelayMs_(replyDelayMs)
    {
    }

    QByteArray readAll() override;
    bool write(const QByteArray &bytes) override;
    bool waitForInput(int timeoutMs) override;

    // Test hook: bytes that arrive at the given time without a query (a late reply, line noise).
    void injectInput(const QByteArray &bytes, qint64 atMs) { arrive({atMs, bytes}); }

private:
    void arrive(TimedChunk chunk);

    Answer answer_;
    VirtualClock &clock_;
    int replyDelayMs_;
    SimLineSplitter lines_;
    std::deque<TimedChunk> queue_;
};

} // namespace rx::sim
