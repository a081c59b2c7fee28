#pragma once

#include <array>
#include <span>
#include <vector>

// Least-squares polynomial through points, built from orthogonal polynomials
// by a three-term recurrence (Forsythe). Single precision throughout, so
// results match the chip-side tools bit for bit.
namespace rx::coefficients {

struct PolyFitResult {
    // False when the fit has no unique answer: no points, x and y of
    // different lengths, m < 1, or fewer distinct abscissae than the
    // coefficients wanted (a zero denominator). Then `a` and `dt` are zeros.
    bool ok = false;
    std::vector<float> a;      // m coefficients as asked: a[0] + a[1]·x + … ; above the limit 0
    float z = 0;               // centre of the abscissae, always 0
    std::array<float, 3> dt{}; // Σ r², Σ |r|, max |r| over the points (r = fit − y)
};

// Fits m coefficients (degree m − 1) to the n = x.size() points. m is cut to
// n and to 20; with m = n the polynomial passes through every point.
PolyFitResult POLY_FIT(std::span<const float> x, std::span<const float> y, int m);

} // namespace rx::coefficients
