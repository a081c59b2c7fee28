// run: an unattended production run driven by a recipe. With --check the
// recipe is only read and checked; nothing on the bench is opened.

#include "cli.h"

#include "production/recipe.h"

#include <cstdio>

namespace rxcal {

namespace {

using namespace rx::production;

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

int run(Session &s)
{
    QStringList args = s.args;
    const bool checkOnly = args.removeAll(QStringLiteral("--check")) > 0;
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) {
        std::fprintf(stderr, "rxcal: run takes one RECIPE (see rxcal run --help)\n");
        return Usage;
    }
    const QString path = args[0];
    const RecipeResult result = readRecipe(path);
    for (const RecipeError &e : result.errors)
        std::fprintf(stderr, "%s:%d: %s\n", qPrintable(path), e.line, qPrintable(e.message));
    if (!result.ok())
        return Usage;
    if (!checkOnly) {
        std::fprintf(stderr, "rxcal: run is not built yet\n");
        return Usage;
    }
    printOut(path + QStringLiteral(": ok"));
    printSummary(*result.recipe);
    return Success;
}

const CommandRegistration runCommands{
    {70, "run", "run [--check] RECIPE",
     "an unattended calibration as the recipe (TOML) describes it; --check only reads and checks the recipe, "
     "each error as FILE:LINE: message",
     run},
};

} // namespace
} // namespace rxcal
