#include "view/controlnames.h"

#include <QDebug>
#include <QHash>

namespace rx::control {

namespace {

UnknownControlHandler &handler()
{
    static UnknownControlHandler h;
    return h;
}

// "Text_ds(2)" -> "Text_ds", 2; anything else -> the name itself, -1.
std::pair<QString, int> splitElement(const QString &name)
{
    if (!name.endsWith(QLatin1Char(')')))
        return {name, -1};
    const qsizetype open = name.lastIndexOf(QLatin1Char('('));
    if (open <= 0)
        return {name, -1};
    bool ok = false;
    const int index = name.mid(open + 1, name.size() - open - 2).toInt(&ok);
    return ok ? std::pair{name.left(open), index} : std::pair{name, -1};
}

const QHash<QString, Entry> &byName()
{
    static const QHash<QString, Entry> table = [] {
        QHash<QString, Entry> t;
        for (const Entry &e : catalogue())
            t.insert(e.name, e);
        return t;
    }();
    return table;
}

} // namespace

const std::vector<Entry> &catalogue()
{
#define RX_CONTROL(name, kind) Entry{QStringLiteral(#name), Kind::kind, 0, 0},
#define RX_CONTROL_ARRAY(name, kind, first, count) Entry{QStringLiteral(#name), Kind::kind, first, count},
    static const std::vector<Entry> entries{
#include "view/controlnames.def"
    };
#undef RX_CONTROL
#undef RX_CONTROL_ARRAY
    return entries;
}

std::vector<Entry> allNames()
{
    std::vector<Entry> names;
    for (const Entry &e : catalogue()) {
        if (e.elements == 0) {
            names.push_back(e);
            continue;
        }
        for (int k = e.first; k < e.first + e.elements; ++k)
            names.push_back(Entry{element(e.name, k), e.kind, 0, 0});
    }
    return names;
}

bool isKnown(const QString &name)
{
    const auto [base, index] = splitElement(name);
    const auto it = byName().constFind(base);
    if (it == byName().constEnd())
        return false;
    if (index < 0)
        return it->elements == 0;
    return index >= it->first && index < it->first + it->elements;
}

void setUnknownControlHandler(UnknownControlHandler h)
{
    handler() = std::move(h);
}

void reportUnknown(const QString &name, const char *what)
{
    if (handler()) {
        handler()(name, what);
        return;
    }
    qCritical("no control named \"%s\" (%s)", qPrintable(name), what);
    Q_ASSERT_X(false, "rx::control", "a control name that names no control");
}

} // namespace rx::control
