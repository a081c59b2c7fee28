/*
 * Fits a least-squares polynomial by building orthogonal polynomials one degree at a time. b, t
 * and s hold the coefficients of the last three polynomials, and p and q are the recurrence terms.
 * Each new polynomial's projection c onto y is added, scaled by that polynomial's coefficients,
 * into the power-basis result a. Any failed input check or bad denominator returns early with ok
 * false and all coefficients zero; only the end fills the residual sums and sets ok.
 */
#include "coefficients/polyfit.h"

#include <algorithm>
#include <cmath>

namespace rx::coefficients {
namespace {

constexpr int kMaxCoefficients = 20;

// Sorting first is needed because std::unique only drops adjacent repeats; x = {1, 1, 2} gives 2.
int distinctCount(std::span<const float> x)
{
    std::vector<float> sorted(x.begin(), x.end());
    std::sort(sorted.begin(), sorted.end());
    return static_cast<int>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

bool usableDenominator(float d)
{
    return d > 0.0f && std::isfinite(d);
}

} // namespace

PolyFitResult POLY_FIT(std::span<const float> x, std::span<const float> y, int m)
{
    PolyFitResult result;
    // Sized to m, not mm, so coefficients beyond the cut stay zero, and an early return hands back
    // this all-zero vector.
    result.a.assign(static_cast<std::size_t>(std::max(m, 0)), 0.0f);
    const int n = static_cast<int>(x.size());
    if (m < 1 || n < 1 || y.size() != x.size())
        return result;

    const int mm = std::min({m, n, kMaxCoefficients});
    // Equal abscissae leave fewer independent polynomials than wanted: the
    // recurrence would divide by zero.
    if (distinctCount(x) < mm)
        return result;

    std::vector<float> a(result.a.size(), 0.0f);
    float s[kMaxCoefficients + 1] = {};
    float t[kMaxCoefficients + 1] = {};
    float b[kMaxCoefficients + 1] = {};

    // Degree 0.
    b[0] = 1.0f;
    float d1 = static_cast<float>(n);
    float sumX = 0.0f, sumY = 0.0f;
    for (int i = 0; i < n; ++i) {
        sumX += x[i];
        sumY += y[i];
    }
    float p = sumX / d1;
    float c = sumY / d1;
    float q = 0.0f;
    // The mean of y is the degree-0 fit.
    a[0] = c * b[0];

    // Degree 1.
    if (mm > 1) {
        t[1] = 1.0f;
        t[0] = -p;
        float d2 = 0.0f, g = 0.0f;
        c = 0.0f;
        for (int i = 0; i < n; ++i) {
            const float qi = x[i] - p;
            d2 += qi * qi;
            c += y[i] * qi;
            g += x[i] * qi * qi;
        }
        if (!usableDenominator(d2))
            return result;
        c = c / d2;
        p = g / d2;
        q = d2 / d1;
        d1 = d2;
        // For x = {0, 1, 2}, y = {1, 3, 5}: first p = 1 and a[0] = 3, then d2 = 2 and c = 4 / 2 =
        // 2, giving a[1] = 2 and a[0] = 3 − 2 = 1, that is y = 1 + 2x.
        a[1] = c * t[1];
        a[0] = a[0] + c * t[0];
    }

    // Degrees 2 … mm − 1.
    for (int j = 2; j < mm; ++j) {
        s[j] = t[j - 1];
        // s is (x − p)·t − q·b written out power by power, where b is the polynomial two degrees
        // down.
        s[j - 1] = -p * t[j - 1] + t[j - 2];
        for (int k = j - 2; k >= 1; --k)
            s[k] = -p * t[k] + t[k - 1] - q * b[k];
        s[0] = -p * t[0] - q * b[0];

        float d2 = 0.0f, g = 0.0f;
        c = 0.0f;
        for (int i = 0; i < n; ++i) {
            float qi = s[j];
            for (int k = j - 1; k >= 0; --k)
                qi = qi * x[i] + s[k];
            d2 += qi * qi;
            c += y[i] * qi;
            g += x[i] * qi * qi;
        }
        if (!usableDenominator(d2))
            return result;
        c = c / d2;
        p = g / d2;
        // q is this degree's norm over the previous one's, used by the next degree's recurrence.
        q = d2 / d1;
        d1 = d2;

        a[j] = c * s[j];
        t[j] = s[j];
        for (int k = j - 1; k >= 0; --k) {
            a[k] = a[k] + c * s[k];
            b[k] = t[k];
            t[k] = s[k];
        }
    }

    // Fit errors.
    for (int i = 0; i < n; ++i) {
        // Horner evaluation of the fitted polynomial at each point.
        float value = a[mm - 1];
        for (int k = mm - 2; k >= 0; --k)
            value = value * x[i] + a[k];
        const float r = value - y[i];
        result.dt[0] += r * r;
        result.dt[1] += std::fabs(r);
        result.dt[2] = std::max(result.dt[2], std::fabs(r));
    }
    result.a = std::move(a);
    result.ok = true;
    return result;
}

} // namespace rx::coefficients
