/*
 * Writes a run's log, one line per event, to an optional device and an optional listener. attachTo
 * installs observers on an adapter link or an instrument transport, so every exchange passes
 * through line(). The run time in each line is measured from construction on the given clock.
 */
#include "production/runlog.h"

#include "common/clock.h"
#include "controller/scpitransport.h"
#include "link/adapterlink.h"

#include <QDateTime>
#include <QIODevice>

namespace rx::production {

RunLog::RunLog(QIODevice *out, Clock &clock) : out_(out), clock_(clock), startMs_(clock.nowMs()) {}

void RunLog::line(const QString &kind, const QString &text)
{
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    const double runSeconds = (clock_.nowMs() - startMs_) / 1000.0;
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1String(" | "));
    // Layout: ISO wall time with milliseconds, run seconds right-aligned in 10 columns with 3
    // decimals, the kind left-aligned in 10, then the text with newlines turned into " | " so one
    // event stays one line. For example, 1234 ms into the run shows as "     1.234".
    const QString whole = QStringLiteral("%1 %2 %3 %4").arg(stamp).arg(runSeconds, 10, 'f', 3).arg(kind, -10).arg(flat);
    if (out_) {
        const QByteArray bytes = (whole + QLatin1Char('\n')).toUtf8();
        // A short or failed write clears intact_ for the rest of the run; the listener still hears
        // the line.
        if (out_->write(bytes) != bytes.size())
            intact_ = false;
    }
    if (listener_)
        listener_(whole);
}

void RunLog::attachTo(AdapterLink &link)
{
    // The observer captures this, so the log must outlive the link's use of it.
    link.setExchangeObserver([this](const QString &command, const QString &reply, qint64 startedMs) {
        exchange(command, reply, startedMs);
    });
}

void RunLog::exchange(const QString &command, const QString &reply, qint64 startedMs)
{
    // A null reply prints as "(nothing)", which keeps it apart from an empty reply; the duration
    // runs from startedMs to now on the run's clock.
    line(QStringLiteral("adapter"), QStringLiteral("%1 -> %2 (%3 ms)")
                                        .arg(command, reply.isNull() ? QStringLiteral("(nothing)") : reply)
                                        .arg(clock_.nowMs() - startedMs));
}

void RunLog::attachTo(controller::ScpiTransport &line, const QString &kind)
{
    using Traffic = controller::ScpiTransport::Traffic;
    // kind is copied into the closure; this is captured, so the log must outlive the transport's
    // observer.
    line.setTrafficObserver([this, kind](Traffic traffic, const QByteArray &bytes) {
        switch (traffic) {
        // this-> is required because the parameter named line hides the member function.
        case Traffic::Sent: this->line(kind, QStringLiteral("> %1").arg(QString::fromUtf8(bytes))); break;
        case Traffic::Received: this->line(kind, QStringLiteral("< %1").arg(QString::fromUtf8(bytes))); break;
        case Traffic::NothingCame: this->line(kind, QStringLiteral("< (nothing came)")); break;
        }
    });
}

} // namespace rx::production
