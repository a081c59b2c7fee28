#pragma once

#include <QString>

#include <map>
#include <optional>
#include <vector>

// A production recipe: everything an unattended calibration of one board
// needs, read from a TOML file. Nothing here talks to the bench.
namespace rx::production {

enum class RecipeTarget { Current, Absolute5V, Ratiometric5V, Voltage10V };
enum class RecipeExcitation { Voltage, Current };

struct Recipe {
    QString path; // the file it was read from

    // [program]
    QString profile = QStringLiteral("rx40m"); // rx40m | rx9kw

    // [adapter]: one of the two; neither searches the ports as the window does.
    int port = 0;   // 1-15 of the port table
    QString device; // a device path

    // [controller] and [chamber]: addresses as the command line takes them
    // (DEVICE | PORT | HOST:PORT); the chamber may be left out when the run
    // has one temperature point, which is then the bench's own.
    QString controller;
    int controllerTimeoutMs = 120000; // bound of one pressure point
    QString chamber;
    int chamberTimeoutMs = 3600000; // bound of reaching one temperature

    // [target]
    RecipeTarget target = RecipeTarget::Current;
    double low = 4.0; // output range ends, mA or V
    double high = 20.0;

    // [channels]
    RecipeExcitation excitation = RecipeExcitation::Voltage;
    std::optional<QString> pressureGain; // an entry of the gain list; nothing: automatic gain
    std::map<QString, QString> lists;    // other step-5/6 lists: control name -> entry text

    // [points]
    std::vector<double> temperatures{25.0};                        // °C, 1-3
    std::vector<double> pressures{0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0}; // fractions of the range, 2-4, rising
    int soakS = 0;    // after the chamber reports stable, before the first pressure
    int settleMs = 0; // after the controller reports stable, before the collection

    // [verification]
    int verificationPoints = 5;
    bool hysteresis = false;
    double tolerancePercent = 0.05; // of span

    // [output]: folders, relative to the recipe's folder when not absolute
    QString certificates = QStringLiteral(".");
    QString logs = QStringLiteral(".");
    QString operatorName;
    QString benchName;
};

struct RecipeError {
    int line = 0; // 1-based; 0 when the file as a whole is wrong (cannot be read)
    QString message;
};

struct RecipeResult {
    std::optional<Recipe> recipe;
    std::vector<RecipeError> errors; // every error found, in line order
    bool ok() const { return recipe.has_value() && errors.empty(); }
};

// The recipe's own words for the targets ("current", "absolute-5v",
// "ratiometric-5v", "voltage-10v") and excitations ("voltage", "current").
QString targetName(RecipeTarget target);
QString excitationName(RecipeExcitation excitation);

// The output range a target takes when the recipe names no ends: 4-20 mA,
// 0.5-4.5 V for both 5 V targets, 0.5-9.5 V for 10 V.
struct OutputEnds {
    double low;
    double high;
};
OutputEnds defaultOutputRange(RecipeTarget target);

// Reads and checks a recipe; every error names its line.
RecipeResult readRecipe(const QString &path);
RecipeResult parseRecipe(const QByteArray &text, const QString &path = QString());

} // namespace rx::production
