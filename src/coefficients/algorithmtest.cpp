#include "coefficients/algorithmtest.h"

#include "coefficients/coefficientsearch.h"
#include "coefficients/polyfit.h"

#include <cmath>

namespace rx::coefficients {
namespace {

using Result = Computed<AlgorithmTestResult>;

Result failed()
{
    return Result::failure(CoefficientFault::AlgorithmTestFailed);
}

// Root of K·u² + u + c = 0 nearest zero, (−1 + √(1 − 4Kc)) / (2K), written
// as −2c / (1 + √(1 − 4Kc)): the same value without cancellation for small K,
// and u = −c for a straight line (K = 0). False when there is no real root.
bool rootNearestZero(double K, double c, double *u)
{
    const double discriminant = 1.0 - 4.0 * K * c;
    if (discriminant < 0)
        return false;
    *u = -2.0 * c / (1.0 + std::sqrt(discriminant));
    return true;
}

} // namespace

Computed<AlgorithmTestResult> computeAlgorithmTest(std::span<const double, 3> X, std::span<const double, 3> Y)
{
    const std::array<float, 3> xs{float(X[0]), float(X[1]), float(X[2])};
    const std::array<float, 3> ys{float(Y[0]), float(Y[1]), float(Y[2])};
    const PolyFitResult fit = POLY_FIT(xs, ys, 3);
    if (!fit.ok)
        return failed();

    AlgorithmTestResult r;
    r.a = {fit.a[0], fit.a[1], fit.a[2]};
    if (r.a[1] == 0.0f)
        return failed();
    r.K = double(r.a[2]) / (double(r.a[1]) * double(r.a[1]));
    r.h = float(0.5 - double(r.a[0]));
    const double c0 = r.h + (double(r.a[0]) - Y[0]);
    const double c2 = r.h + (double(r.a[0]) - Y[2]);
    if (!rootNearestZero(r.K, c0, &r.u0) || !rootNearestZero(r.K, c2, &r.u2))
        return failed();
    if (r.u0 == r.u2)
        return failed();
    r.offset = (r.u0 * X[2] - r.u2 * X[0]) / (r.u0 - r.u2);
    // u2 / (X(2) − offset) rewritten as (u0 − u2) / (X(0) − X(2)): the same
    // value, still defined when u2 = 0 puts the offset on X(2). POLY_FIT has
    // already refused equal abscissae.
    r.gain = float((r.u0 - r.u2) / (X[0] - X[2]));
    const float sum = r.a[0] + r.h;
    r.outputOffsetByte = int(std::floor(128.0f * sum));

    if (!std::isfinite(r.K) || !std::isfinite(r.offset) || !std::isfinite(r.gain))
        return failed();
    // The tail encoding would wrap these silently.
    if (!fitsSigned16(r.offset * kOffsetSlot.scale) || !fitsUnsigned16(double(r.gain) * kGainSlot.scale)
        || !fitsSigned16(r.K * kKSSlot.scale))
        return failed();
    return Result::success(r);
}

Computed<AlgorithmTestResult> computeAlgorithmTest(const CalibratePInput &input)
{
    return computeAlgorithmTest(std::span<const double, 3>(input.X.data(), 3),
                                std::span<const double, 3>(input.Y.data(), 3));
}

std::vector<RegisterBlock> algorithmTestRegisterBlocks(const AlgorithmTestResult &result)
{
    CompensationCoefficients c;
    c.offset = result.offset;
    c.gain = result.gain;
    c.KS = result.K;
    return coefficientRegisterBlocks(c, result.outputOffsetByte);
}

} // namespace rx::coefficients
