#pragma once

#include "coefficients/compensationmodel.h"

#include <QString>

#include <array>
#include <cstdint>

// The boundary to the calculation library: what one CalibrateP call takes and
// gives, behind an interface so sequences can be tested without the library.
namespace rx::coefficients {

inline constexpr int kCalibratePArraySize = 12;

// Arguments 1–7 of CalibrateP. Index i = k + N·t (row t, pressure point k);
// entries beyond NP are 0.
struct CalibratePInput {
    std::array<double, kCalibratePArraySize> Y{};  // normalised targets
    std::array<double, kCalibratePArraySize> TP{}; // temperatures, row t's at index t
    std::array<double, kCalibratePArraySize> X{};  // normalised readings
    double Tref = kReferenceTemperature;
    double OS = 0;
    std::int32_t NP = 0;
    std::int32_t MODE = 0;
};

enum class CalculatorStatus {
    Ok,
    LibraryMissing, // the library or its export could not be loaded
    Failed,         // the call returned a failure code
};

struct CalibratePOutcome {
    CalculatorStatus status = CalculatorStatus::Failed;
    std::int32_t returnCode = 0;           // CalibrateP's own code when it was called
    double largestResidual = 0;            // result 1
    CompensationCoefficients coefficients; // results 2–9
    QString detail;                        // loader error text, for diagnostics
};

class CoefficientCalculator {
public:
    virtual ~CoefficientCalculator() = default;
    virtual CalibratePOutcome calibrate(const CalibratePInput &input) = 0;
};

} // namespace rx::coefficients
