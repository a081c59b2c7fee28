#pragma once

#include "coefficients/coefficientcalculator.h"
#include "coefficients/coefficientfault.h"
#include "coefficients/tailencoding.h"

#include <vector>

// The library loop of compute-and-write: call CalibrateP with growing output
// offsets until the offset fits, check every result against its register,
// and encode the accepted set.
namespace rx::coefficients {

// Accepted ranges (inclusive). Beyond them a value must also survive its
// 16-bit register: offset and KS below +1, coefficient 9 below +0.5 and gain
// below 2, because those end points would wrap to another value.
inline constexpr double kOffsetLimit = 1.0;
inline constexpr double kGainMax = 2.0;
inline constexpr double kT1Limit = 0.00781;  // CT1, STC1
inline constexpr double kT2Limit = 0.000061; // CT2, STC2
inline constexpr double kKSLimit = 1.0;
inline constexpr double kCoefficient9Limit = 0.5;

// The checks in the program's order: gain (GainResult), offset
// (OffsetOverflow), CT1, CT2, STC1, STC2, KS, coefficient 9. None when all
// pass. NaN fails every check.
CoefficientFault checkCoefficientRanges(const CompensationCoefficients &c);

struct AcceptedCoefficients {
    CompensationCoefficients coefficients;
    int outputOffsetByte = 0; // 128 · OS, 0–127
    double largestResidual = 0;
    int calls = 0; // library calls made
};

// Calls `calculator` with OS = 0, 1/128, … 127/128 (input.OS is overwritten)
// until a result set passes. An offset out of range, or a fit that found no
// solution for this OS, moves on to the next OS; a missing library, any other
// library failure and every other range fault end the search at once.
// After the last OS the fault of the last attempt is reported.
Computed<AcceptedCoefficients> searchCoefficients(CoefficientCalculator &calculator, CalibratePInput input);

// Registers of an accepted set in the order they are written: 0xA9 offset,
// 0xAB CT1, 0xAD CT2, 0xAF gain, 0xB1 STC1, 0xB3 STC2, 0xB5 KS,
// 0xB7 coefficient 9 (two bytes each), then 0xCE = outputOffsetByte.
std::vector<RegisterBlock> coefficientRegisterBlocks(const CompensationCoefficients &c, int outputOffsetByte);

} // namespace rx::coefficients
