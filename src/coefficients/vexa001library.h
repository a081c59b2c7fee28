#pragma once

#include "coefficients/coefficientcalculator.h"

#include <QString>
#include <QStringList>

#include <memory>

class QLibrary;

// CalibrateP from the calculation library, loaded by file name at the first
// call: first beside the executable, then through the system's library
// search. A library that cannot be loaded is reported as LibraryMissing on
// every call (and tried again on the next), never as a crash.
namespace rx::coefficients {

class Vexa001Library final : public CoefficientCalculator {
public:
    static constexpr const char *kDefaultName = "vexa001";

    // `fileName` without prefix or suffix ("vexa001" finds libvexa001.so), or
    // an absolute path which is then the only place looked at.
    explicit Vexa001Library(QString fileName = QString::fromLatin1(kDefaultName));
    ~Vexa001Library() override;

    CalibratePOutcome calibrate(const CalibratePInput &input) override;

    bool isLoaded() const { return function_ != nullptr; }
    // Where the library was found, empty until loaded.
    QString loadedFrom() const;
    // The places tried, in order.
    QStringList candidates() const;

private:
    bool ensureLoaded(QString *error);

    QString fileName_;
    std::unique_ptr<QLibrary> library_;
    QFunctionPointer function_ = nullptr;
};

// The directory of the running executable (Qt's view when an application
// object exists, else /proc/self/exe).
QString executableDirectory();

} // namespace rx::coefficients
