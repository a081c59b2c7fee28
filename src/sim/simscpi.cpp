/*
 * Shared SCPI plumbing for the simulated instruments: header shortening, strict decimal parsing, a
 * bounded error queue, a line splitter and a serial device that runs on virtual time.
 * SimScpiDevice::write passes bytes through the splitter and hands each complete line to the
 * answer function. Any reply is queued at the current time plus the reply delay, with a newline
 * added. readAll returns only chunks whose time has come, and waitForInput moves the shared clock
 * forward to the next arrival or to the deadline.
 */
#include "sim/simscpi.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

namespace rx::sim {

QString scpiShortHeader(const QString &header)
{
    // Only these long forms are shortened; any other node passes through upper-cased as written,
    // so "SOUR" stays "SOUR" and a partial form such as "SOURC" stays "SOURC".
    static const std::map<QString, QString> longForms{
        {QStringLiteral("SOURCE"), QStringLiteral("SOUR")},      {QStringLiteral("PRESSURE"), QStringLiteral("PRES")},
        {QStringLiteral("TEMPERATURE"), QStringLiteral("TEMP")}, {QStringLiteral("OUTPUT"), QStringLiteral("OUTP")},
        {QStringLiteral("STATE"), QStringLiteral("STAT")},       {QStringLiteral("SENSE"), QStringLiteral("SENS")},
        {QStringLiteral("INLIMITS"), QStringLiteral("INL")},     {QStringLiteral("SYSTEM"), QStringLiteral("SYST")},
        {QStringLiteral("ERROR"), QStringLiteral("ERR")},
    };
    QString text = header.toUpper();
    const bool query = text.endsWith(QLatin1Char('?'));
    if (query)
        text.chop(1);
    // ":source:pressure?" becomes ":SOURCE:PRESSURE" and splits into "", "SOURCE", "PRESSURE"; the
    // empty first node is dropped, the nodes are mapped, and the result is "SOUR:PRES?".
    QStringList nodes = text.split(QLatin1Char(':'));
    if (!nodes.isEmpty() && nodes.first().isEmpty())
        nodes.removeFirst(); // the leading colon is optional
    for (QString &node : nodes) {
        const auto it = longForms.find(node);
        if (it != longForms.end())
            node = it->second;
    }
    return nodes.join(QLatin1Char(':')) + (query ? QStringLiteral("?") : QString());
}

std::optional<double> scpiDecimal(const QString &text)
{
    // Accepts "5", "+2.", ".5" and "1e3", but rejects blanks, hex and words; anything that still
    // converts to a non-finite value yields nothing.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    const double v = text.toDouble();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

void SimScpiErrors::push(int code, const char *text)
{
    constexpr std::size_t queueLength = 10;
    // Once ten entries are waiting, newer errors are dropped and the oldest are kept; an entry
    // reads like -113,"Undefined header".
    if (errors_.size() < queueLength)
        errors_.push_back(QByteArray::number(code) + ",\"" + text + '"');
}

QByteArray SimScpiErrors::take()
{
    // An empty queue answers the no-error entry and stays empty.
    if (errors_.empty())
        return QByteArray("0,\"No error\"");
    QByteArray e = errors_.front();
    errors_.pop_front();
    return e;
}

QList<QByteArray> SimLineSplitter::feed(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    pending_ += bytes;
    for (;;) {
        const qsizetype end = pending_.indexOf('\n');
        if (end < 0)
            break;
        QByteArray line = pending_.left(end);
        pending_.remove(0, end + 1);
        // discarding_ marks a line whose start was thrown away for length; the newline that ends
        // it is skipped here, and so is a complete line over the limit.
        if (discarding_ || line.size() > maxLineBytes) {
            discarding_ = false;
            continue;
        }
        if (line.endsWith('\r'))
            line.chop(1);
        lines << line;
    }
    // Holding more than maxLineBytes with no newline means the line is already too long, so the
    // buffer is cleared and the rest of that line is dropped when its newline arrives.
    if (pending_.size() > maxLineBytes) {
        pending_.clear();
        discarding_ = true;
    }
    return lines;
}

QByteArray SimScpiDevice::readAll()
{
    QByteArray out;
    // The queue is in time order, so reading stops at the first chunk still in the future.
    while (!queue_.empty() && queue_.front().atMs <= clock_.nowMs()) {
        out += queue_.front().bytes;
        queue_.pop_front();
    }
    return out;
}

bool SimScpiDevice::write(const QByteArray &bytes)
{
    // Every complete line is answered at once; a line with no reply queues nothing, and write
    // always reports success.
    for (const QByteArray &line : lines_.feed(bytes))
        if (const auto reply = answer_(line))
            arrive({clock_.nowMs() + replyDelayMs_, *reply + '\n'});
    return true;
}

void SimScpiDevice::arrive(TimedChunk chunk)
{
    // In time order, so bytes are read in the order they arrive.
    const auto at = std::upper_bound(queue_.begin(), queue_.end(), chunk.atMs,
                                     [](qint64 t, const TimedChunk &c) { return t < c.atMs; });
    // upper_bound puts the chunk after any chunks with the same time, so chunks due at the same
    // time keep the order they were queued in.
    queue_.insert(at, std::move(chunk));
}

bool SimScpiDevice::waitForInput(int timeoutMs)
{
    // A negative timeout counts as zero, so the call only checks what is already due.
    const qint64 deadline = clock_.nowMs() + std::max(0, timeoutMs);
    // The front chunk is the earliest. If it arrives by the deadline, the clock jumps to its
    // arrival; otherwise the whole timeout passes and the call reports no input.
    if (!queue_.empty() && queue_.front().atMs <= deadline) {
        clock_.advanceTo(queue_.front().atMs);
        return true;
    }
    clock_.advanceTo(deadline);
    return false;
}

} // namespace rx::sim
