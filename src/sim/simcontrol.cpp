/*
 * Runs the bench's command console: each verb maps to a usage line and a handler that takes the
 * remaining words and returns the reply text. run splits a line, lowercases the verb and
 * dispatches; help joins all the usage lines. The constructor registers the adapter commands
 * (fault, faults, log, help, meter-settle, meter-noise), and other modules add their verbs through
 * add. fault parses a whole line into a copy of the adapter's faults and stores it only if every
 * word was valid.
 */
#include "sim/simcontrol.h"

#include "sim/simadapter.h"

#include <cmath>
#include <optional>

namespace rx::sim {

SimControl::SimControl(SimAdapter &adapter) : adapter_(adapter)
{
    add(QStringLiteral("fault"),
        QStringLiteral("fault noreply|badcheck|lowercase|nobrace|trailing [N|always]\n"
                       "fault short [N|always] [at ADDR]  (a register read's reply without its last value)\n"
                       "fault refuse ADDR [N|always]  (\"Err\" to writes of register ADDR, hexadecimal)\n"
                       "fault late MS [N|always]\n"
                       "fault split PIECES GAPMS [N|always]\n"
                       "fault clear"),
        [this](const QStringList &a) { return fault(a); });
    add(QStringLiteral("faults"), QStringLiteral("faults  (list active faults)"),
        [this](const QStringList &) { return adapter_.faults().describe(); });
    // Any word other than "clear" is ignored and the log is shown, one command per line.
    add(QStringLiteral("log"), QStringLiteral("log [clear]  (commands received)"), [this](const QStringList &a) {
        if (a.value(0) == QLatin1String("clear")) {
            adapter_.clearLog();
            return QStringLiteral("ok");
        }
        return adapter_.commandLog().join(QLatin1Char('\n'));
    });
    add(QStringLiteral("help"), QStringLiteral("help"), [this](const QStringList &) { return help(); });
    addMeterCommands();
}

void SimControl::addMeterCommands()
{
    // A finite number not below 0, alone on the line.
    auto value = [](const QStringList &a) -> std::optional<double> {
        bool ok = false;
        const double v = a.value(0).toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < 0 || a.size() > 1)
            return std::nullopt;
        return v;
    };
    const QString settleUsage = QStringLiteral(
        "meter-settle [MS]  (time constant of the meters' first-order settling after an output change; 0 is none)");
    add(QStringLiteral("meter-settle"), settleUsage, [this, value, settleUsage](const QStringList &a) {
        if (!a.isEmpty()) {
            const auto ms = value(a);
            if (!ms)
                return QStringLiteral("usage: ") + settleUsage;
            adapter_.setMeterSettleMs(*ms);
        }
        return QStringLiteral("meters settle with a time constant of %1 ms").arg(adapter_.meterSettleMs());
    });
    const QString noiseUsage =
        QStringLiteral("meter-noise [SIGMA]  (reading noise of the meters, standard deviation in mA or V; 0 is none)");
    add(QStringLiteral("meter-noise"), noiseUsage, [this, value, noiseUsage](const QStringList &a) {
        if (!a.isEmpty()) {
            const auto sigma = value(a);
            if (!sigma)
                return QStringLiteral("usage: ") + noiseUsage;
            adapter_.setMeterNoise(*sigma);
        }
        return QStringLiteral("meter noise %1 (mA on the ammeter, V on the voltmeter)").arg(adapter_.meterNoise());
    });
}

void SimControl::add(const QString &verb, const QString &usage, Handler handler)
{
    // Registering a verb again replaces its usage and handler.
    handlers_[verb] = {usage, std::move(handler)};
}

QString SimControl::run(const QString &line)
{
    // simplified collapses runs of whitespace, so "  fault   late 5" gives three words. Only the
    // verb is lowercased; the arguments keep their case.
    QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString verb = words.takeFirst().toLower();
    const auto it = handlers_.find(verb);
    if (it == handlers_.end())
        return QStringLiteral("unknown command \"%1\"; try help").arg(verb);
    return it->second.second(words);
}

QString SimControl::help() const
{
    QStringList lines;
    for (const auto &[verb, entry] : handlers_)
        lines << entry.first;
    return lines.join(QLatin1Char('\n'));
}

QString SimControl::fault(const QStringList &args)
{
    // Everything is parsed into a copy first: a bad line leaves the active faults alone.
    AdapterFaults f = adapter_.faults();
    const QString kind = args.value(0).toLower();
    bool ok = true;
    // A non-negative whole number; `ok` turns false otherwise.
    auto number = [&](int index) {
        bool good = false;
        const int n = args.value(index).toInt(&good);
        // ok only ever turns false, so one bad word spoils the whole line.
        ok = ok && good && n >= 0;
        return n;
    };
    auto count = [&](int index) {
        const QString t = args.value(index);
        // A missing count means once and "always" gives AdapterFaults::Always; anything else must
        // be a non-negative integer.
        if (t.isEmpty())
            return 1;
        if (t.toLower() == QLatin1String("always"))
            return AdapterFaults::Always;
        return number(index);
    };
    // Every word of the line must be used.
    auto words = [&](int used) { ok = ok && args.size() <= used; };
    if (kind == QLatin1String("clear")) {
        // "fault clear" must stand alone.
        words(1);
        f.clear();
    } else if (kind == QLatin1String("noreply")) {
        f.noReply = count(1);
        words(2);
    } else if (kind == QLatin1String("badcheck")) {
        f.wrongCheck = count(1);
        words(2);
    } else if (kind == QLatin1String("lowercase")) {
        f.lowerCaseCheck = count(1);
        words(2);
    } else if (kind == QLatin1String("nobrace")) {
        f.missingBrace = count(1);
        words(2);
    } else if (kind == QLatin1String("trailing")) {
        f.trailingBytes = count(1);
        words(2);
    } else if (kind == QLatin1String("short")) {
        // "fault short [N|always] [at ADDR]"
        QStringList rest = args.mid(1);
        // Reset first, so a new short fault without "at" does not keep the address of an earlier
        // one.
        f.shortAddress = -1;
        const qsizetype at = rest.indexOf(QStringLiteral("at"));
        // "at ADDR" must be the last two words, with ADDR a hexadecimal byte. "fault short 3 at
        // 1F" sets three short replies at 0x1F, while "fault short at" fails because the missing
        // address does not parse.
        if (at >= 0) {
            bool good = false;
            f.shortAddress = rest.value(at + 1).toInt(&good, 16);
            ok = good && f.shortAddress >= 0 && f.shortAddress <= 0xFF && rest.size() == at + 2;
            rest = rest.mid(0, at);
        }
        const QString n = rest.value(0);
        // The count is taken from the words before "at", and at most one word may remain there.
        f.shortRead = n.isEmpty()                              ? 1
                      : n.toLower() == QLatin1String("always") ? AdapterFaults::Always
                                                               : [&] {
                                                                     bool good = false;
                                                                     const int v = n.toInt(&good);
                                                                     ok = ok && good && v >= 0;
                                                                     return v;
                                                                 }();
        ok = ok && rest.size() <= 1;
    } else if (kind == QLatin1String("refuse")) {
        bool good = false;
        // The refuse address is required and hexadecimal; the count after it is optional.
        f.refuseAddress = args.value(1).toInt(&good, 16);
        ok = good && f.refuseAddress >= 0 && f.refuseAddress <= 0xFF;
        f.refusedWrite = count(2);
        words(3);
    } else if (kind == QLatin1String("late")) {
        // The delay in milliseconds is required, since an empty word fails to parse; only the
        // count may be left out.
        f.lateMs = number(1);
        f.late = count(2);
        words(3);
    } else if (kind == QLatin1String("split")) {
        f.splitPieces = number(1);
        f.splitGapMs = number(2);
        // A split needs at least two pieces.
        ok = ok && f.splitPieces > 1;
        f.split = count(3);
        words(4);
    } else {
        ok = false;
    }
    // On failure the active faults are untouched and the fault command's own usage is returned;
    // the constructor registered it, so at() finds it.
    if (!ok)
        return QStringLiteral("bad fault command; usage:\n") + handlers_.at(QStringLiteral("fault")).first;
    // Only now does the parsed copy replace the adapter's faults.
    adapter_.faults() = f;
    return QStringLiteral("faults: ") + f.describe();
}

} // namespace rx::sim
