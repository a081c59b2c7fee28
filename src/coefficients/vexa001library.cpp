/*
 * Loads the calculation library on demand and calls its CalibrateP. calibrate first runs
 * ensureLoaded, which tries the candidate paths in order. It keeps the first library that both
 * loads and exports the symbol, and later calls skip the search. Results are copied from a local
 * buffer into the outcome, and the return code decides Ok or Failed.
 */
#include "coefficients/vexa001library.h"

#include "coefficients/vexa001/vexa001.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace rx::coefficients {

QString executableDirectory()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object, the last path component is dropped from the resolved
    // /proc/self/exe. Where that path cannot be resolved the result is empty, and candidates then
    // leaves this place out.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

Vexa001Library::Vexa001Library(QString fileName) : fileName_(std::move(fileName)) {}

Vexa001Library::~Vexa001Library() = default; // keeps the library mapped for the process

QStringList Vexa001Library::candidates() const
{
    if (QDir::isAbsolutePath(fileName_))
        return {fileName_};
    QStringList places;
    const QString dir = executableDirectory();
    if (!dir.isEmpty())
        places << QDir(dir).filePath(fileName_);
    // The bare name comes last, so QLibrary's own search by prefix, suffix and system paths runs
    // after the executable's directory.
    places << fileName_;
    return places;
}

QString Vexa001Library::loadedFrom() const
{
    return library_ && function_ ? library_->fileName() : QString();
}

bool Vexa001Library::ensureLoaded(QString *error)
{
    if (function_)
        return true;
    // Each candidate's error is kept and joined with "; " into the caller's detail. Nothing is
    // cached on failure, so the next call searches again.
    QStringList errors;
    for (const QString &candidate : candidates()) {
        auto library = std::make_unique<QLibrary>(candidate);
        if (!library->load()) {
            errors << library->errorString();
            continue;
        }
        QFunctionPointer symbol = library->resolve("CalibrateP");
        if (!symbol) {
            errors << library->errorString();
            // A library that loads but lacks the symbol is unloaded before the next candidate is
            // tried.
            library->unload();
            continue;
        }
        function_ = symbol;
        library_ = std::move(library);
        return true;
    }
    *error = errors.join(QStringLiteral("; "));
    return false;
}

CalibratePOutcome Vexa001Library::calibrate(const CalibratePInput &input)
{
    CalibratePOutcome outcome;
    if (!ensureLoaded(&outcome.detail)) {
        outcome.status = CalculatorStatus::LibraryMissing;
        return outcome;
    }

    // Fresh copies: the library owes us nothing about what it leaves in them.
    CalibratePInput args = input;
    // The results start at zero and are copied out whatever the return code, so on failure the
    // outcome carries what the library left there.
    double results[9] = {};
    // The call is correct only if the loaded library really exports the signature of
    // CalibratePFunction.
    const auto calibrateP = reinterpret_cast<CalibratePFunction>(function_);
    outcome.returnCode = calibrateP(args.Y.data(), args.TP.data(), args.X.data(), &args.Tref, &args.OS, &args.NP,
                                    &args.MODE, &results[0], &results[1], &results[2], &results[3], &results[4],
                                    &results[5], &results[6], &results[7], &results[8]);
    outcome.largestResidual = results[0];
    auto &c = outcome.coefficients;
    c.offset = results[1];
    c.CT1 = results[2];
    c.CT2 = results[3];
    c.gain = results[4];
    c.STC1 = results[5];
    c.STC2 = results[6];
    c.KS = results[7];
    c.K3 = results[8];
    // Only VEXA001_OK maps to Ok, and returnCode keeps the exact failure code for the caller.
    outcome.status = outcome.returnCode == VEXA001_OK ? CalculatorStatus::Ok : CalculatorStatus::Failed;
    return outcome;
}

} // namespace rx::coefficients
