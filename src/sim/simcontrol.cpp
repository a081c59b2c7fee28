#include "sim/simcontrol.h"

#include "sim/simadapter.h"

namespace rx::sim {

SimControl::SimControl(SimAdapter &adapter) : adapter_(adapter)
{
    add(QStringLiteral("fault"),
        QStringLiteral("fault noreply|badcheck|lowercase|nobrace|trailing [N|always]\n"
                       "fault late MS [N|always]\n"
                       "fault split PIECES GAPMS [N|always]\n"
                       "fault clear"),
        [this](const QStringList &a) { return fault(a); });
    add(QStringLiteral("faults"), QStringLiteral("faults  (list active faults)"),
        [this](const QStringList &) { return adapter_.faults().describe(); });
    add(QStringLiteral("log"), QStringLiteral("log [clear]  (commands received)"), [this](const QStringList &a) {
        if (a.value(0) == QLatin1String("clear")) {
            adapter_.clearLog();
            return QStringLiteral("ok");
        }
        return adapter_.commandLog().join(QLatin1Char('\n'));
    });
    add(QStringLiteral("help"), QStringLiteral("help"), [this](const QStringList &) { return help(); });
}

void SimControl::add(const QString &verb, const QString &usage, Handler handler)
{
    handlers_[verb] = {usage, std::move(handler)};
}

QString SimControl::run(const QString &line)
{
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
    AdapterFaults &f = adapter_.faults();
    const QString kind = args.value(0).toLower();
    auto count = [&](int index, bool &ok) {
        const QString t = args.value(index);
        ok = true;
        if (t.isEmpty())
            return 1;
        if (t == QLatin1String("always"))
            return AdapterFaults::Always;
        const int n = t.toInt(&ok);
        ok = ok && n >= 0;
        return n;
    };
    bool ok = true;
    if (kind == QLatin1String("clear")) {
        f.clear();
    } else if (kind == QLatin1String("noreply")) {
        f.noReply = count(1, ok);
    } else if (kind == QLatin1String("badcheck")) {
        f.wrongCheck = count(1, ok);
    } else if (kind == QLatin1String("lowercase")) {
        f.lowerCaseCheck = count(1, ok);
    } else if (kind == QLatin1String("nobrace")) {
        f.missingBrace = count(1, ok);
    } else if (kind == QLatin1String("trailing")) {
        f.trailingBytes = count(1, ok);
    } else if (kind == QLatin1String("late")) {
        f.lateMs = args.value(1).toInt(&ok);
        if (ok)
            f.late = count(2, ok);
    } else if (kind == QLatin1String("split")) {
        bool ok2 = false;
        f.splitPieces = args.value(1).toInt(&ok);
        f.splitGapMs = args.value(2).toInt(&ok2);
        ok = ok && ok2 && f.splitPieces > 1;
        if (ok)
            f.split = count(3, ok);
    } else {
        ok = false;
    }
    if (!ok)
        return QStringLiteral("bad fault command; usage:\n") + handlers_.at(QStringLiteral("fault")).first;
    return QStringLiteral("faults: ") + f.describe();
}

} // namespace rx::sim
