/*
 * Reads a production recipe from TOML text into a Recipe and collects every problem with its line,
 * rather than stopping at the first. readRecipe checks that the file exists, is a regular file and
 * is small enough. parseRecipe then rejects text that is not UTF-8 and TOML syntax errors, one
 * error each. Otherwise RecipeReader walks each top-level table through a Section, which records
 * each key it is asked for so that leftover keys can be reported as unknown. All sections share
 * one ErrorList; if it holds anything, the result carries the errors sorted by line and no recipe,
 * and only a clean recipe gets its certificate and log folders resolved.
 */
#include "production/recipe.h"

#include "chip/clamplevels.h"
#include "chip/optionlists.h"
#include "chip/registermap.h"
#include "common/programprofile.h"
#include "controller/controlleraddress.h"
#include "link/porttable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace rx::production {

namespace {

// readRecipe refuses files above this size before opening them, and caps the read itself at one
// byte past it.
constexpr qint64 maxRecipeBytes = 64 * 1024;

// toml++ counts source lines from 1; the line is narrowed to int to fit RecipeError.
int lineOf(const toml::source_region &region)
{
    return static_cast<int>(region.begin.line);
}

// The size is passed explicitly, so the view needs no terminating null.
QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Ten significant digits in 'g' form: 0.25 prints as "0.25", and a very small value keeps its
// exponent instead of printing as 0.
QString number(double value)
{
    return QString::number(value, 'g', 10);
}

// Names, for error messages, what the recipe gave in place of the expected kind; every type not
// listed falls to the date-or-time wording.
QString kindOf(const toml::node &node)
{
    switch (node.type()) {
    case toml::node_type::string: return QStringLiteral("a text");
    case toml::node_type::integer: return QStringLiteral("a whole number");
    case toml::node_type::floating_point: return QStringLiteral("a number with a fraction");
    case toml::node_type::boolean: return QStringLiteral("true or false");
    case toml::node_type::array: return QStringLiteral("an array");
    case toml::node_type::table: return QStringLiteral("a table");
    default: return QStringLiteral("a date or time");
    }
}

// The first line (1-based) that is not UTF-8, or 0. A line break byte never
// occurs inside a UTF-8 sequence, so each line decodes on its own.
int firstNonUtf8Line(const QByteArray &text)
{
    // Lines count from 1 to match the parser's lines, which leaves 0 free to mean that every line
    // decoded.
    int line = 1;
    for (const QByteArray &piece : text.split('\n')) {
        // A fresh stateless decoder per line keeps an error from carrying into the next line. The
        // decoded text is discarded; only hasError matters. For example, "a\n\xff\n" splits into
        // "a", "\xff" and "", so the result is 2.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        [[maybe_unused]] const QString decoded = decoder.decode(piece);
        if (decoder.hasError())
            return line;
        ++line;
    }
    return 0;
}

// One ErrorList is shared by every Section of a parse. Errors arrive in reading order, which is
// not line order: readController and readChamber run after later tables, and a table can appear
// anywhere in the file.
class ErrorList {
public:
    void add(int line, QString message) { errors_.push_back({line, std::move(message)}); }
    bool empty() const { return errors_.empty(); }
    std::vector<RecipeError> inLineOrder()
    {
        // A stable sort keeps errors that share a line in the order they were found.
        std::stable_sort(errors_.begin(), errors_.end(),
                         [](const RecipeError &a, const RecipeError &b) { return a.line < b.line; });
        return errors_;
    }

private:
    std::vector<RecipeError> errors_;
};

// One table of the recipe. The reader takes each key it knows once; a key
// nobody took is a typo or belongs to something else, and is reported with
// the keys the table does know.
class Section {
public:
    // The table pointer is borrowed from the parsed root and is null when the table is absent;
    // every getter then gives nothing. Child sections made by section() share the same ErrorList
    // by reference.
    Section(QString name, const toml::table *table, ErrorList &errors)
        : name_(std::move(name)), table_(table), errors_(errors)
    {
    }

    bool present() const { return table_ != nullptr; }
    const toml::table *table() const { return table_; }
    int line() const { return table_ ? lineOf(table_->source()) : 0; }
    QString path(std::string_view key) const
    {
        // The root section has an empty name, so its keys print bare ("program"), while nested
        // keys print dotted ("channels.lists").
        return name_.isEmpty() ? fromView(key) : name_ + QLatin1Char('.') + fromView(key);
    }
    bool has(std::string_view key) const { return table_ && table_->contains(key); }
    // The line of a key's value, or the table's when the key is absent.
    int lineOfKey(std::string_view key) const
    {
        const toml::node *node = table_ ? table_->get(key) : nullptr;
        return node ? lineOf(node->source()) : line();
    }
    void error(int line, QString message) { errors_.add(line, std::move(message)); }

    const toml::node *take(std::string_view key)
    {
        // The key counts as known even when it or its table is absent. reportUnknownKeys therefore
        // lists every key the reader asked for, whether or not the file holds it.
        known_.emplace_back(key);
        return table_ ? table_->get(key) : nullptr;
    }

    // Each getter: nothing when the key is absent; a value of another kind is
    // reported and gives nothing too.
    std::optional<QString> text(std::string_view key)
    {
        const toml::node *node = take(key);
        if (!node)
            return std::nullopt;
        if (const auto *value = node->as_string())
            return fromView(value->get());
        wrongKind(key, *node, QStringLiteral("a text"));
        return std::nullopt;
    }

    std::optional<double> real(std::string_view key)
    {
        // Absent keys give nothing without an error; present ones go through realOf, which is also
        // used directly for array elements.
        const toml::node *node = take(key);
        return node ? realOf(*node, path(key)) : std::nullopt;
    }

    std::optional<double> realOf(const toml::node &node, const QString &what)
    {
        // Integers and floats are both accepted, so 5 reads as 5.0.
        if (!node.is_number()) {
            errors_.add(lineOf(node.source()), QStringLiteral("%1 must be a number, not %2").arg(what, kindOf(node)));
            return std::nullopt;
        }
        const double value = *node.value<double>();
        // TOML allows inf and nan as floats; these are reported here, so every later range check
        // sees a finite value.
        if (!std::isfinite(value)) {
            errors_.add(lineOf(node.source()), QStringLiteral("%1 must be a finite number").arg(what));
            return std::nullopt;
        }
        return value;
    }

    // A whole number from `low` to `high`.
    std::optional<int> integer(std::string_view key, int low, int high)
    {
        const toml::node *node = take(key);
        if (!node)
            return std::nullopt;
        const auto *value = node->as_integer();
        if (!value) {
            wrongKind(key, *node, QStringLiteral("a whole number"));
            return std::nullopt;
        }
        // The range is checked on the 64-bit TOML value before narrowing to int. A huge value is
        // therefore reported as out of range rather than wrapping.
        if (value->get() < low || value->get() > high) {
            errors_.add(
                lineOf(node->source()),
                QStringLiteral("%1 must be from %2 to %3, not %4").arg(path(key)).arg(low).arg(high).arg(value->get()));
            return std::nullopt;
        }
        return static_cast<int>(value->get());
    }

    std::optional<bool> flag(std::string_view key)
    {
        const toml::node *node = take(key);
        if (!node)
            return std::nullopt;
        if (const auto *value = node->as_boolean())
            return value->get();
        wrongKind(key, *node, QStringLiteral("true or false"));
        return std::nullopt;
    }

    const toml::array *array(std::string_view key)
    {
        const toml::node *node = take(key);
        if (!node)
            return nullptr;
        if (const auto *value = node->as_array())
            return value;
        wrongKind(key, *node, QStringLiteral("an array"));
        return nullptr;
    }

    Section section(std::string_view key)
    {
        // A present key of another kind is reported once, and the child gets a null table. The
        // reader then carries on as if the table were absent, with no second error about it.
        const toml::node *node = take(key);
        const toml::table *table = node ? node->as_table() : nullptr;
        if (node && !table)
            wrongKind(key, *node, QStringLiteral("a table"));
        return Section(path(key), table, errors_);
    }

    void reportUnknownKeys()
    {
        // Called after every getter of the section has run, so the known list is complete; an
        // absent table has nothing to report.
        if (!table_)
            return;
        for (auto &&[key, node] : *table_) {
            if (std::find(known_.begin(), known_.end(), key.str()) != known_.end())
                continue;
            // Only a sub-table at the top level reads as an "unknown table"; inside a table, any
            // stray entry is an unknown key. For example, prot = 3 under [adapter] gives "unknown
            // key adapter.prot ([adapter] takes: port, device)".
            const QString what = node.is_table() && name_.isEmpty()
                                     ? QStringLiteral("unknown table [%1]").arg(fromView(key.str()))
                                     : QStringLiteral("unknown key %1").arg(path(key.str()));
            QStringList names;
            for (const std::string &k : known_)
                names << QString::fromStdString(k);
            errors_.add(lineOf(key.source()), QStringLiteral("%1 (%2 takes: %3)")
                                                  .arg(what,
                                                       name_.isEmpty() ? QStringLiteral("a recipe")
                                                                       : QLatin1Char('[') + name_ + QLatin1Char(']'),
                                                       names.join(QStringLiteral(", "))));
        }
    }

private:
    void wrongKind(std::string_view key, const toml::node &node, const QString &expected)
    {
        errors_.add(lineOf(node.source()),
                    QStringLiteral("%1 must be %2, not %3").arg(path(key), expected, kindOf(node)));
    }

    QString name_;
    const toml::table *table_;
    ErrorList &errors_;
    std::vector<std::string> known_;
};

// limit bounds target.low and target.high in the target's unit. clampListScale is handed to the
// clamp-list builders so that Combo_CLAMPH and Combo_CLAMPL entries match the target. Both 5 V
// targets share the 5.0 limit but take different clamp scales.
struct TargetWord {
    const char *word;
    RecipeTarget target;
    double limit; // the highest end the output stage reaches, mA or V
    double clampListScale;
};

const TargetWord targetWords[] = {
    {"current", RecipeTarget::Current, chip::clampscale::CurrentLoop, chip::clampscale::CurrentLoop},
    {"absolute-5v", RecipeTarget::Absolute5V, 5.0, chip::clampscale::Absolute5V},
    {"ratiometric-5v", RecipeTarget::Ratiometric5V, 5.0, chip::clampscale::Ratiometric5VLists},
    {"voltage-10v", RecipeTarget::Voltage10V, chip::clampscale::Voltage10V, chip::clampscale::Voltage10V},
};

const TargetWord &wordOf(RecipeTarget target)
{
    // A target missing from the table falls back to the first entry (current), so callers always
    // get a word.
    for (const TargetWord &w : targetWords) {
        if (w.target == target)
            return w;
    }
    return targetWords[0];
}

// The lists of steps 5 and 6 a recipe may set by name. The gain has its own
// key, and the point counts follow [points].
const char *const settableLists[] = {"Combo_ref_set",     "Combo_IEXC1_set",    "Combo_IEXC2_set",  "Combo_odr_p_set",
                                     "Combo_odr_p_shidi", "Combo_EXT_TEMP_set", "Combo_GAIN_T_set", "Combo_ODR_T_set",
                                     "Combo_CLAMPH",      "Combo_CLAMPL"};

QStringList entriesOf(const QString &list, RecipeTarget target)
{
    // The clamp lists are built at the target's scale when step 2 selects it.
    if (list == QLatin1String("Combo_CLAMPH"))
        return chip::clampHighEntries(wordOf(target).clampListScale);
    if (list == QLatin1String("Combo_CLAMPL"))
        return chip::clampLowEntries(wordOf(target).clampListScale);
    return chip::optionEntries(list.toStdString());
}

QString someEntries(QStringList entries)
{
    // The list arrives as a copy, so dropping duplicates here leaves the caller's list alone. Up
    // to 16 distinct entries are all shown; with 40, only the first three appear, followed by "…
    // (40 entries)".
    entries.removeDuplicates();
    if (entries.size() <= 16)
        return entries.join(QStringLiteral(", "));
    return entries.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(", … (%1 entries)").arg(entries.size());
}

class RecipeReader {
public:
    // The reader starts from a default-constructed Recipe and overwrites only the fields whose
    // keys were present and valid.
    RecipeReader(const toml::table &root, const QString &path, ErrorList &errors) : root_(QString(), &root, errors)
    {
        recipe_.path = path;
    }

    Recipe read()
    {
        // The order in which sections are taken is also the order of the root's known list: "a
        // recipe takes: program, adapter, controller, chamber, target, channels, points,
        // verification, output". Controller and chamber are taken early but read after points,
        // because the chamber check needs the temperature count.
        readProgram(root_.section("program"));
        readAdapter(root_.section("adapter"));
        Section controller = root_.section("controller");
        Section chamber = root_.section("chamber");
        readTarget(root_.section("target"));
        readChannels(root_.section("channels"));
        Section points = root_.section("points");
        readPoints(points);
        readController(controller);
        readChamber(chamber, points);
        readVerification(root_.section("verification"));
        readOutput(root_.section("output"));
        // Runs last, once every top-level table has been taken.
        root_.reportUnknownKeys();
        return recipe_;
    }

private:
    void readProgram(Section s)
    {
        if (auto profile = s.text("profile")) {
            // Only ids that ProgramProfile::byId knows are kept; any other text is reported and
            // the default profile stays.
            if (ProgramProfile::byId(*profile))
                recipe_.profile = *profile;
            else
                s.error(s.lineOfKey("profile"),
                        QStringLiteral("program.profile must be rx40m or rx9kw, not \"%1\"").arg(*profile));
        }
        s.reportUnknownKeys();
    }

    void readAdapter(Section s)
    {
        // Both keys are read before the conflict check, so a wrong kind or an out-of-range port is
        // still reported alongside it. The port must lie within PortTable's range.
        const auto port = s.integer("port", PortTable::firstPort, PortTable::lastPort);
        const auto device = s.text("device");
        if (port)
            recipe_.port = *port;
        if (device) {
            // A device of only spaces is reported. The error then keeps parseRecipe from returning
            // any recipe, even though the text is stored here.
            if (device->trimmed().isEmpty())
                s.error(s.lineOfKey("device"), QStringLiteral("adapter.device names no device"));
            recipe_.device = *device;
        }
        if (s.has("port") && s.has("device"))
            s.error(std::max(s.lineOfKey("port"), s.lineOfKey("device")),
                    QStringLiteral("adapter takes port or device, not both"));
        s.reportUnknownKeys();
    }

    // An instrument's address as the command line takes it.
    std::optional<QString> address(Section &s)
    {
        const auto text = s.text("address");
        if (!text)
            return std::nullopt;
        QString why;
        // The address is only checked here; the recipe keeps the text as written, not a parsed
        // form. A bad one reads, for example, "controller.address: " followed by the parser's
        // reason.
        if (!controller::parseControllerAddress(*text, &why)) {
            s.error(s.lineOfKey("address"), QStringLiteral("%1: %2").arg(s.path("address"), why));
            return std::nullopt;
        }
        return text;
    }

    void readController(Section s)
    {
        // Nobody is there to set the pressure by hand.
        if (!s.present())
            s.error(0, QStringLiteral("[controller] is missing: an unattended run needs the pressure "
                                      "controller's address"));
        else if (!s.has("address"))
            s.error(s.line(), QStringLiteral("controller.address is missing: an unattended run needs the "
                                             "pressure controller"));
        if (auto text = address(s))
            recipe_.controller = *text;
        // The timeout must lie between 1 s and one day in milliseconds; without it, the Recipe
        // default stays.
        if (auto timeout = s.integer("timeout_ms", 1000, 86400000))
            recipe_.controllerTimeoutMs = *timeout;
        s.reportUnknownKeys();
    }

    void readChamber(Section s, const Section &points)
    {
        // The count is whatever readPoints stored. If the temperatures array held a non-number,
        // nothing was stored and the Recipe's default list is counted instead.
        const int count = static_cast<int>(recipe_.temperatures.size());
        if (count > 1 && !s.has("address")) {
            const QString why = QStringLiteral("%1 temperatures need a chamber").arg(count);
            // The error goes on [chamber] when that table exists; otherwise it goes on the
            // temperatures line that asked for a chamber.
            if (s.present())
                s.error(s.line(), QStringLiteral("chamber.address is missing: %1").arg(why));
            else
                s.error(points.lineOfKey("temperatures"),
                        QStringLiteral("%1: add [chamber] with its address").arg(why));
        }
        if (auto text = address(s))
            recipe_.chamber = *text;
        if (auto timeout = s.integer("timeout_ms", 1000, 86400000))
            recipe_.chamberTimeoutMs = *timeout;
        s.reportUnknownKeys();
    }

    void readTarget(Section s)
    {
        if (auto output = s.text("output")) {
            const auto word = std::find_if(std::begin(targetWords), std::end(targetWords),
                                           [&](const TargetWord &w) { return *output == QLatin1String(w.word); });
            // An unknown word is reported and leaves the default target in place. Everything
            // below, the default ends included, then follows that default.
            if (word != std::end(targetWords))
                recipe_.target = word->target;
            else
                s.error(s.lineOfKey("output"),
                        QStringLiteral("target.output must be current, absolute-5v, ratiometric-5v or "
                                       "voltage-10v, not \"%1\"")
                            .arg(*output));
        }
        // The default ends come from the settled target. A current target without low or high gets
        // 4 to 20 mA, and voltage-10v gets 0.5 to 9.5 V.
        const OutputEnds ends = defaultOutputRange(recipe_.target);
        const auto low = s.real("low");
        const auto high = s.real("high");
        recipe_.low = low.value_or(ends.low);
        recipe_.high = high.value_or(ends.high);
        const double limit = wordOf(recipe_.target).limit;
        const QString unit = recipe_.target == RecipeTarget::Current ? QStringLiteral("mA") : QStringLiteral("V");
        bool inside = true;
        // Only ends that were given are range-checked. For example, absolute-5v with high = 6
        // gives "target.high must be from 0 to 5 V for absolute-5v, not 6".
        for (const auto &[key, value] : {std::pair{"low", low}, std::pair{"high", high}}) {
            if (value && (*value < 0 || *value > limit)) {
                inside = false;
                s.error(s.lineOfKey(key),
                        QStringLiteral("target.%1 must be from 0 to %2 %3 for %4, not %5")
                            .arg(QLatin1String(key), number(limit), unit, targetName(recipe_.target), number(*value)));
            }
        }
        // The order is judged only when both ends are in range and at least one was given, because
        // a default may face a given value. For example, absolute-5v with low = 4.5 alone meets
        // the default high of 4.5 and gives "target.low (4.5) must be below target.high (4.5)".
        if (inside && (low || high) && recipe_.low >= recipe_.high)
            s.error(std::max(s.lineOfKey("low"), s.lineOfKey("high")),
                    QStringLiteral("target.low (%1) must be below target.high (%2)")
                        .arg(number(recipe_.low), number(recipe_.high)));
        s.reportUnknownKeys();
    }

    void readChannels(Section s)
    {
        if (auto excitation = s.text("excitation")) {
            // Only the exact lower-case words are accepted; anything else is reported and the
            // default excitation stays.
            if (*excitation == QLatin1String("voltage"))
                recipe_.excitation = RecipeExcitation::Voltage;
            else if (*excitation == QLatin1String("current"))
                recipe_.excitation = RecipeExcitation::Current;
            else
                s.error(s.lineOfKey("excitation"),
                        QStringLiteral("channels.excitation must be voltage or current, not \"%1\"").arg(*excitation));
        }
        readGain(s);
        readLists(s.section("lists"));
        s.reportUnknownKeys();
    }

    void readGain(Section &s)
    {
        // The key is taken by hand because both texts and integers are accepted, which no single
        // getter allows.
        const toml::node *node = s.take("pressure_gain");
        if (!node)
            return;
        // A gain is a number to most people: 48 reads as the entry "48".
        std::optional<QString> gain;
        if (const auto *text = node->as_string())
            gain = fromView(text->get());
        else if (const auto *whole = node->as_integer())
            gain = QString::number(whole->get());
        const QStringList gains = chip::optionEntries("Combo_sp_pga");
        // "auto" leaves the Recipe's default pressureGain untouched. Kinds other than text or
        // integer leave gain empty and fall to the error below.
        if (gain == QLatin1String("auto"))
            return;
        if (gain && gains.contains(*gain)) {
            recipe_.pressureGain = *gain;
            return;
        }
        // The message quotes a wrong text. For a wrong kind it names the kind instead, so 48.0
        // ends with "not a number with a fraction".
        s.error(lineOf(node->source()), QStringLiteral("channels.pressure_gain must be \"auto\" or a gain of the "
                                                       "list (%1), not %2")
                                            .arg(gains.join(QStringLiteral(", ")),
                                                 gain ? QLatin1Char('"') + *gain + QLatin1Char('"') : kindOf(*node)));
    }

    // [channels.lists]: control name = entry text. Every key is a list name,
    // so unknown names are reported here rather than as unknown keys.
    void readLists(Section s)
    {
        // The keys here are never taken, and reportUnknownKeys is never called on this section.
        // Instead, each key is judged in the loop below, so no error appears twice.
        if (!s.present())
            return;
        for (auto &&[key, node] : *s.table()) {
            const QString name = fromView(key.str());
            const QString what = s.path(key.str());
            const int line = lineOf(key.source());
            // The gain and the point-count lists are settable elsewhere; the message points to the
            // key that sets them.
            if (name == QLatin1String("Combo_sp_pga")) {
                s.error(line, QStringLiteral("%1: the gain is channels.pressure_gain").arg(what));
                continue;
            }
            if (name == QLatin1String("Combo_jz_temnum") || name == QLatin1String("Combo_jz_ylnum")) {
                s.error(line, QStringLiteral("%1: the point counts follow [points]").arg(what));
                continue;
            }
            if (std::find_if(std::begin(settableLists), std::end(settableLists),
                             [&](const char *list) { return name == QLatin1String(list); })
                == std::end(settableLists)) {
                QStringList names;
                for (const char *list : settableLists)
                    names << QLatin1String(list);
                s.error(line, QStringLiteral("unknown list %1 (steps 5 and 6 have: %2)")
                                  .arg(what, names.join(QStringLiteral(", "))));
                continue;
            }
            const auto *entry = node.as_string();
            if (!entry) {
                s.error(lineOf(node.source()),
                        QStringLiteral("%1 must be a text (an entry of the list), not %2").arg(what, kindOf(node)));
                continue;
            }
            const QString text = fromView(entry->get());
            // The entries are looked up with the target read earlier, so clamp levels are checked
            // at that target's scale.
            const QStringList entries = entriesOf(name, recipe_.target);
            if (!entries.contains(text)) {
                s.error(lineOf(node.source()),
                        QStringLiteral("%1 has no entry \"%2\" (entries: %3)").arg(what, text, someEntries(entries)));
                continue;
            }
            // TOML forbids a key appearing twice in one table, so each name is assigned at most
            // once.
            recipe_.lists[name] = text;
        }
    }

    void readPoints(Section s)
    {
        const toml::array *temperatures = s.array("temperatures");
        if (const auto read =
                temperatures ? numbers(s, *temperatures, QStringLiteral("points.temperatures")) : std::nullopt) {
            const std::vector<double> &values = *read;
            // A wrong count is reported, but the values are still stored and checked for repeats.
            if (values.size() < 1 || values.size() > 3)
                s.error(
                    s.lineOfKey("temperatures"),
                    QStringLiteral("points.temperatures holds %1 temperatures; a run takes 1 to 3").arg(values.size()));
            for (std::size_t i = 1; i < values.size(); ++i) {
                // Each value is compared exactly with the values before it. For [25, 85, 25], the
                // third element's line gets "points.temperatures names 25 °C twice".
                if (std::find(values.begin(), values.begin() + i, values[i]) != values.begin() + i)
                    s.error(lineOf((*temperatures)[i].source()),
                            QStringLiteral("points.temperatures names %1 °C twice").arg(number(values[i])));
            }
            recipe_.temperatures = values;
        }
        const toml::array *pressures = s.array("pressures");
        if (const auto read = pressures ? numbers(s, *pressures, QStringLiteral("points.pressures")) : std::nullopt) {
            const std::vector<double> &values = *read;
            if (values.size() < 2 || values.size() > 4)
                s.error(s.lineOfKey("pressures"),
                        QStringLiteral("points.pressures holds %1 pressures; a run takes 2 to 4").arg(values.size()));
            for (std::size_t i = 0; i < values.size(); ++i) {
                const int line = lineOf((*pressures)[i].source());
                // Pressures are fractions of the range. An out-of-range value skips the rise
                // check, so it draws one error, not two. For [0, 0.5, 0.5], the third element gets
                // "must rise: 0.5 follows 0.5".
                if (values[i] < 0.0 || values[i] > 1.0)
                    s.error(line, QStringLiteral("points.pressures: %1 is no fraction of the range from 0 to 1")
                                      .arg(number(values[i])));
                else if (i > 0 && values[i] <= values[i - 1])
                    s.error(line, QStringLiteral("points.pressures must rise: %1 follows %2")
                                      .arg(number(values[i]), number(values[i - 1])));
            }
            recipe_.pressures = values;
        }
        // The soak time may be up to one day in seconds, and the settle time up to one hour in
        // milliseconds.
        if (auto soak = s.integer("soak_s", 0, 86400))
            recipe_.soakS = *soak;
        if (auto settle = s.integer("settle_ms", 0, 3600000))
            recipe_.settleMs = *settle;
        s.reportUnknownKeys();
    }

    // The numbers of an array; nothing when an element is of another kind
    // (reported), so no count or order is judged on half an array.
    std::optional<std::vector<double>> numbers(Section &s, const toml::array &array, const QString &what)
    {
        // Every element is checked, so each bad one is reported at its own line. An empty array
        // reads as an empty list, which the count checks then report.
        std::vector<double> values;
        bool allRead = true;
        for (const toml::node &element : array) {
            if (auto value = s.realOf(element, what))
                values.push_back(*value);
            else
                allRead = false;
        }
        return allRead ? std::optional(values) : std::nullopt;
    }

    void readVerification(Section s)
    {
        // Out-of-range or wrong-kind values leave the default in place after being reported.
        if (auto points = s.integer("points", 2, 21))
            recipe_.verificationPoints = *points;
        if (auto hysteresis = s.flag("hysteresis"))
            recipe_.hysteresis = *hysteresis;
        if (auto tolerance = s.real("tolerance")) {
            // Zero and negative tolerances are reported. The tolerance is a percent of span.
            if (*tolerance > 0)
                recipe_.tolerancePercent = *tolerance;
            else
                s.error(s.lineOfKey("tolerance"),
                        QStringLiteral("verification.tolerance must be above 0 (% of span), not %1")
                            .arg(number(*tolerance)));
        }
        s.reportUnknownKeys();
    }

    void readOutput(Section s)
    {
        // Pointers to members let both folder keys share one check. Blank folders are reported;
        // relative ones are resolved only after the whole recipe passes.
        for (const auto &[key, field] :
             {std::pair{"certificates", &Recipe::certificates}, std::pair{"logs", &Recipe::logs}}) {
            if (auto folder = s.text(key)) {
                if (folder->trimmed().isEmpty())
                    s.error(s.lineOfKey(key), QStringLiteral("output.%1 names no folder").arg(QLatin1String(key)));
                else
                    recipe_.*field = *folder;
            }
        }
        // The operator and bench names take any text, empty included.
        if (auto name = s.text("operator"))
            recipe_.operatorName = *name;
        if (auto name = s.text("bench"))
            recipe_.benchName = *name;
        s.reportUnknownKeys();
    }

    Section root_;
    Recipe recipe_;
};

// A folder of the recipe, relative to the recipe's own folder.
QString resolved(const QString &folder, const QString &recipePath)
{
    // Relative folders join the recipe's own folder, or the current directory when no path was
    // given; absoluteFilePath leaves absolute folders as they are. For a recipe at /bench/r.toml,
    // "certs/../out" becomes "/bench/out".
    const QDir base = recipePath.isEmpty() ? QDir::current() : QFileInfo(recipePath).absoluteDir();
    return QDir::cleanPath(base.absoluteFilePath(folder));
}

RecipeResult failure(int line, QString message)
{
    RecipeResult result;
    result.errors.push_back({line, std::move(message)});
    return result;
}

} // namespace

QString targetName(RecipeTarget target)
{
    // Gives the recipe word, so ratiometric-5v prints exactly as a recipe writes it.
    return QLatin1String(wordOf(target).word);
}

QString excitationName(RecipeExcitation excitation)
{
    return excitation == RecipeExcitation::Current ? QStringLiteral("current") : QStringLiteral("voltage");
}

OutputEnds defaultOutputRange(RecipeTarget target)
{
    switch (target) {
    case RecipeTarget::Current: return {4.0, 20.0};
    case RecipeTarget::Absolute5V:
    case RecipeTarget::Ratiometric5V: return {0.5, 4.5};
    case RecipeTarget::Voltage10V: return {0.5, 9.5};
    }
    // Reached only by a value outside the enum's named cases.
    return {4.0, 20.0};
}

RecipeResult parseRecipe(const QByteArray &text, const QString &path)
{
    // The encoding is checked first, so the parser only sees UTF-8 and the error points at the
    // first bad line.
    if (const int line = firstNonUtf8Line(text))
        return failure(line, QStringLiteral("the recipe is not UTF-8 text"));
    toml::table root;
    try {
        root =
            toml::parse(std::string_view(text.constData(), static_cast<std::size_t>(text.size())), path.toStdString());
    } catch (const toml::parse_error &error) {
        // A syntax error ends the parse with that one error, since no tree exists to read.
        return failure(lineOf(error.source()), QStringLiteral("TOML: %1").arg(fromView(error.description())));
    }
    ErrorList errors;
    Recipe recipe = RecipeReader(root, path, errors).read();
    RecipeResult result;
    // Any reader error means no recipe; every error is returned, sorted by line.
    if (!errors.empty()) {
        result.errors = errors.inLineOrder();
        return result;
    }
    // Only a recipe without errors reaches here, so the blank folders that were reported are never
    // resolved.
    recipe.certificates = resolved(recipe.certificates, path);
    recipe.logs = resolved(recipe.logs, path);
    result.recipe = recipe;
    return result;
}

RecipeResult readRecipe(const QString &path)
{
    const QFileInfo info(path);
    // The existence, kind and size checks all run before the file is opened.
    if (!info.exists())
        return failure(0, QStringLiteral("no such file"));
    if (!info.isFile())
        return failure(0, QStringLiteral("not a regular file"));
    if (info.size() > maxRecipeBytes)
        return failure(0, QStringLiteral("larger than %1 KiB; a recipe is a short text").arg(maxRecipeBytes / 1024));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(0, QStringLiteral("cannot read: %1").arg(file.errorString()));
    // The read is capped, so a file that grew after the size check is not read whole; parseRecipe
    // then checks what was read.
    const QByteArray text = file.read(maxRecipeBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return failure(0, QStringLiteral("cannot read: %1").arg(file.errorString()));
    return parseRecipe(text, path);
}

} // namespace rx::production
