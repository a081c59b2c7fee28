/*
 * Builds the main window's control catalogue once from controlnames.def through the two macros,
 * indexes its entries by name, and answers whether a name, including an array element such as
 * "Text_ds(2)", names a catalogued control. Names that fail are passed to a replaceable handler,
 * which by default logs a critical message and asserts in debug builds.
 */
#include "view/controlnames.h"

#include <QDebug>
#include <QHash>

#include <algorithm>

namespace rx::control {

namespace {

UnknownControlHandler &handler()
{
    // A function-local static, so the handler exists before any setUnknownControlHandler call; it
    // stays empty until one is set.
    static UnknownControlHandler h;
    return h;
}

// "Text_ds(2)" -> "Text_ds", 2; anything else -> the name itself, -1.
std::pair<QString, int> splitElement(const QString &name)
{
    if (!name.endsWith(QLatin1Char(')')))
        return {name, -1};
    const qsizetype open = name.lastIndexOf(QLatin1Char('('));
    // No '(' (-1) or a '(' at the very start leaves no base name, so the name is treated as plain.
    if (open <= 0)
        return {name, -1};
    bool ok = false;
    // For "Text_ds(2)": open is 7, size 10, so mid(8, 1) is "2"; a non-numeric index such as
    // "X(a)" returns the whole name and -1.
    const int index = name.mid(open + 1, name.size() - open - 2).toInt(&ok);
    return ok ? std::pair{name.left(open), index} : std::pair{name, -1};
}

} // namespace

bool Entry::hasElement(int index) const
{
    // An explicit index list takes precedence over the first/elements range.
    if (!indices.empty())
        return std::find(indices.begin(), indices.end(), index) != indices.end();
    return index >= first && index < first + elements;
}

Catalogue::Catalogue(std::vector<Entry> entries) : entries_(std::move(entries))
{
    // QHash::insert replaces, so a duplicated name resolves to its last entry.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        byName_.insert(entries_[i].name, i);
}

std::vector<Entry> Catalogue::allNames() const
{
    std::vector<Entry> names;
    for (const Entry &e : entries_) {
        if (!e.isArray()) {
            names.push_back(e);
            continue;
        }
        std::vector<int> indices = e.indices;
        // The indices.empty() test lets this loop run only for gapless arrays; arrays with gaps go
        // through the loop below. Each element becomes a single entry (0, 0).
        for (int k = e.first; indices.empty() && k < e.first + e.elements; ++k)
            names.push_back(Entry{element(e.name, k), e.kind, 0, 0});
        for (int k : indices)
            names.push_back(Entry{element(e.name, k), e.kind, 0, 0});
    }
    return names;
}

bool Catalogue::isKnown(const QString &name) const
{
    const auto [base, index] = splitElement(name);
    const auto it = byName_.constFind(base);
    if (it == byName_.constEnd())
        return false;
    const Entry &e = entries_[*it];
    // A plain name matches only a single control and an element only an array holding that index,
    // so an array's bare name and "Label(1)" of a single control are both unknown.
    return index < 0 ? !e.isArray() : e.hasElement(index);
}

const Catalogue &mainWindowCatalogue()
{
#define RX_CONTROL(name, kind) Entry{QStringLiteral(#name), Kind::kind, 0, 0},
#define RX_CONTROL_ARRAY(name, kind, first, count) Entry{QStringLiteral(#name), Kind::kind, first, count},
    // Built once, on the first call.
    static const Catalogue names{{
#include "view/controlnames.def"
    }};
#undef RX_CONTROL
#undef RX_CONTROL_ARRAY
    return names;
}

const std::vector<Entry> &catalogue()
{
    return mainWindowCatalogue().entries();
}

std::vector<Entry> allNames()
{
    return mainWindowCatalogue().allNames();
}

bool isKnown(const QString &name)
{
    return mainWindowCatalogue().isKnown(name);
}

void setUnknownControlHandler(UnknownControlHandler h)
{
    handler() = std::move(h);
}

void reportUnknown(const QString &name, const char *what)
{
    // A set handler replaces the default entirely: no log and no assertion.
    if (handler()) {
        handler()(name, what);
        return;
    }
    qCritical("no control named \"%s\" (%s)", qPrintable(name), what);
    Q_ASSERT_X(false, "rx::control", "a control name that names no control");
}

} // namespace rx::control
