// run: an unattended production run driven by a recipe. With --check the
// recipe is only read and checked; nothing on the bench is opened.

#include "cli.h"

#include "common/programfolder.h"
#include "production/recipe.h"
#include "productionrunner.h"
#include "records/recordstore.h"
#include "records/recordstoresettings.h"

#include <cstdio>
#include <optional>

namespace rxcal {

namespace {

using namespace rx::production;

// Scales each value, writes it with six significant digits, joins with commas and puts the unit
// once at the end: {0.1, 0.5} at scale 100 with " %" gives "10, 50 %".
QString joined(const std::vector<double> &values, double scale, const QString &unit)
{
    QStringList texts;
    for (double v : values)
        texts << QString::number(v * scale, 'g', 6);
    return texts.join(QStringLiteral(", ")) + unit;
}

// What the recipe will do, in a few lines under "RECIPE: ok".
void printSummary(const Recipe &r)
{
    const QString unit = r.target == RecipeTarget::Current ? QStringLiteral("mA") : QStringLiteral("V");
    // Device before port before port search, the same order in which the run picks its adapter.
    const QString adapter = !r.device.isEmpty() ? r.device
                            : r.port > 0        ? QStringLiteral("port %1").arg(r.port)
                                                : QStringLiteral("port search");
    printOut(QStringLiteral("  profile %1, adapter %2").arg(r.profile, adapter));
    printOut(
        QStringLiteral("  controller %1, chamber %2")
            .arg(r.controller, r.chamber.isEmpty() ? QStringLiteral("none (the bench's temperature)") : r.chamber));
    printOut(QStringLiteral("  target %1 %2-%3 %4, %5 excitation, gain %6")
                 .arg(targetName(r.target), QString::number(r.low), QString::number(r.high), unit,
                      excitationName(r.excitation), r.pressureGain.value_or(QStringLiteral("auto"))));
    for (const auto &[list, entry] : r.lists)
        printOut(QStringLiteral("  %1 = %2").arg(list, entry));
    printOut(
        QStringLiteral("  %1 temperature(s) x %2 pressures: %3; %4 of the range")
            .arg(r.temperatures.size())
            .arg(r.pressures.size())
            .arg(joined(r.temperatures, 1.0, QStringLiteral(" °C")), joined(r.pressures, 100.0, QStringLiteral(" %"))));
    printOut(QStringLiteral("  verification %1 points%2 within %3 % of span")
                 .arg(r.verificationPoints)
                 .arg(r.hysteresis ? QStringLiteral(" with hysteresis") : QString())
                 .arg(r.tolerancePercent));
    printOut(QStringLiteral("  certificates %1, logs %2").arg(r.certificates, r.logs));
}

// Reads and checks one recipe; its errors as FILE:LINE: message.
std::optional<Recipe> checkedRecipe(const QString &path)
{
    // Every error is printed, each with its line number, before ok() decides whether a recipe is
    // returned.
    const RecipeResult result = readRecipe(path);
    for (const RecipeError &e : result.errors)
        std::fprintf(stderr, "%s:%d: %s\n", qPrintable(path), e.line, qPrintable(e.message));
    if (!result.ok())
        return std::nullopt;
    return result.recipe;
}

int run(Session &s)
{
    QStringList args = s.args;
    // removeAll drops these flags wherever they stand, repeated ones included, so they may come
    // before or after the recipes.
    const bool checkOnly = args.removeAll(QStringLiteral("--check")) > 0;
    const bool atOnce = args.removeAll(QStringLiteral("--parallel")) > 0;
    RunOverrides overrides;
    QStringList recipes;
    // --controller and --chamber consume the next word; any other "--" word is refused; every
    // remaining word is a recipe path.
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--controller") || arg == QLatin1String("--chamber")) {
            if (args.isEmpty()) {
                std::fprintf(stderr, "rxcal: %s needs an address\n", qPrintable(arg));
                return Usage;
            }
            (arg == QLatin1String("--controller") ? overrides.controller : overrides.chamber) = args.takeFirst();
        } else if (arg.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "rxcal: run: unknown option %s (see rxcal run --help)\n", qPrintable(arg));
            return Usage;
        } else {
            recipes << arg;
        }
    }
    if (recipes.isEmpty()) {
        std::fprintf(stderr, "rxcal: run takes a RECIPE (see rxcal run --help)\n");
        return Usage;
    }

    // All recipes are read, and every error is printed, before the result is decided, so a bad
    // recipe stops the whole set with Usage before any bench starts.
    if (checkOnly || recipes.size() > 1) {
        // Every recipe is checked before any bench is touched.
        bool allOk = true;
        for (const QString &path : recipes) {
            const auto recipe = checkedRecipe(path);
            allOk = allOk && recipe.has_value();
            if (recipe && checkOnly) {
                printOut(path + QStringLiteral(": ok"));
                printSummary(*recipe);
            }
        }
        if (!allOk)
            return Usage;
        if (checkOnly)
            return Success;
    }
    if (recipes.size() > 1) {
        // Address overrides are refused with several recipes; the children are also started with
        // no options, so each uses its own recipe's addresses.
        if (!overrides.controller.isEmpty() || !overrides.chamber.isEmpty() || !s.device.isEmpty() || s.port > 0) {
            std::fprintf(stderr, "rxcal: with several recipes each bench's addresses come from its own recipe\n");
            return Usage;
        }
        // The benches share the program's record database: it is opened (made
        // on a first start) here, once, before they race to it.
        QStringList opened;
        for (const QString &path : recipes) {
            // The recipes were all checked above, so each one read again here has its recipe.
            const QString profile = readRecipe(path).recipe->profile;
            // The database is opened only once for each distinct profile.
            if (opened.contains(profile))
                continue;
            opened << profile;
            rx::records::RecordStore store;
            rx::records::RecordStoreSettings settings(rx::programFolder(*rx::ProgramProfile::byId(profile)));
            if (!rx::records::RecordStore::succeeded(store.open(settings))) {
                std::fprintf(stderr, "rxcal: the record database cannot be opened (%s)\n",
                             qPrintable(store.lastError()));
                return Failure;
            }
        }
        return runRecipesAsChildren(recipes, atOnce, {});
    }
    // A single recipe without --check is read and checked here.
    const auto recipe = checkedRecipe(recipes.first());
    if (!recipe)
        return Usage;
    return runOneRecipe(s, *recipe, overrides);
}

// Rank 70 places run after the link commands in the listing.
const CommandRegistration runCommands{
    {70, "run", "run [--check] [--parallel] [--controller ADDR] [--chamber ADDR] RECIPE...",
     "an unattended calibration as the recipe (TOML) describes it: power and target, activation, DAC "
     "calibration, channel settings, the readings at every temperature and pressure (chamber and pressure "
     "controller), compute-and-write, burn, release and power cycle, verification, records and certificate. "
     "Progress on standard error, a log of every exchange in the recipe's log folder, one result line (PASS or "
     "FAIL and why) on standard output. --port/--device, --controller and --chamber replace the recipe's "
     "addresses. Several recipes run one bench each in child processes, one after another or with --parallel "
     "all at once, with a line each. --check only reads and checks the recipes, each error as FILE:LINE: "
     "message. Exit 0 pass, 1 fail or abort (the board is left released; the result says what it holds), 2 "
     "recipe or usage error",
     run},
};

} // namespace
} // namespace rxcal
