#pragma once

#include "coefficients/coefficientcalculator.h"
#include "coefficients/coefficientfault.h"
#include "coefficients/tailencoding.h"

#include <array>
#include <span>
#include <vector>

// The library-free coefficient computation for one temperature and three
// points: a parabola through the points fixes KS, the two outer points fix
// offset and gain for the relation y = OS + u + KS·u², u = gain·(X − offset),
// with OS one half.
namespace rx::coefficients {

struct AlgorithmTestResult {
    std::array<float, 3> a{}; // parabola through the points, from POLY_FIT
    double K = 0;             // KS = a(2) / a(1)²
    float h = 0;              // 0.5 − a(0)
    double u0 = 0;            // u at the first and third point
    double u2 = 0;
    double offset = 0;
    float gain = 0;
    int outputOffsetByte = 0; // integer part of 128·(a(0) + h): 64, or 63 after rounding
};

// X and Y are the first three entries of the normalised arrays (targets
// divided by 24). AlgorithmTestFailed when the points admit no result: equal
// abscissae, a(1) = 0, no real root (1 − 4·K·c < 0), u0 = u2, or offset,
// gain or KS outside what their registers hold. A straight line (K = 0)
// takes u = −c.
Computed<AlgorithmTestResult> computeAlgorithmTest(std::span<const double, 3> X, std::span<const double, 3> Y);

// The same on the first three entries of the arrays of compute-and-write
// (built with full scale 24 in every output mode).
Computed<AlgorithmTestResult> computeAlgorithmTest(const CalibratePInput &input);

// Registers in write order: 0xA9 offset, 0xAB and 0xAD zero, 0xAF gain,
// 0xB1 and 0xB3 zero, 0xB5 KS, 0xB7 zero, 0xCE the output offset byte.
std::vector<RegisterBlock> algorithmTestRegisterBlocks(const AlgorithmTestResult &result);

} // namespace rx::coefficients
