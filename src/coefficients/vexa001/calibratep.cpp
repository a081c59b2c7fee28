// The C boundary of vexa001: argument checks, unpacking of the 12-element
// arrays, and the result codes. No exception may cross it.

#include "vexa001.h"

#include "compensationfit.h"

#include <limits>

namespace {

// Writes only through a non-null pointer, so fail can run before the result pointers have been
// checked.
void writeResult(double *target, double value)
{
    if (target)
        *target = value;
}

} // namespace

extern "C" int32_t CalibrateP(const double *Y, const double *TP, const double *X, const double *Tref, const double *OS,
                              const int32_t *NP, const int32_t *MODE, double *result1, double *result2, double *result3,
                              double *result4, double *result5, double *result6, double *result7, double *result8,
                              double *result9)
{
    double *results[9] = {result1, result2, result3, result4, result5, result6, result7, result8, result9};
    // Marks every non-null result NaN and hands the code back, so a caller that ignores the return
    // value still gets no usable numbers.
    auto fail = [&](int32_t code) {
        for (double *r : results)
            writeResult(r, std::numeric_limits<double>::quiet_NaN());
        return code;
    };

    try {
        if (!Y || !TP || !X || !Tref || !OS || !NP || !MODE)
            return fail(VEXA001_BAD_ARGUMENTS);
        for (double *r : results)
            if (!r)
                return fail(VEXA001_BAD_ARGUMENTS);
        if (*MODE < 1 || *MODE > 9)
            return fail(VEXA001_BAD_ARGUMENTS);

        vexa001::FitRequest request;
        // MODE encodes rows and points per row. For example, MODE 5 gives rows 4/3 + 1 = 2 and
        // pointsPerRow 4 % 3 + 2 = 3, so NP must be 6.
        request.rows = (*MODE - 1) / 3 + 1;
        request.pointsPerRow = (*MODE - 1) % 3 + 2;
        if (*NP != request.rows * request.pointsPerRow)
            return fail(VEXA001_BAD_ARGUMENTS);

        request.referenceTemperature = *Tref;
        request.outputOffset = *OS;
        // Only the first `rows` entries of TP are read. Point i belongs to row i / pointsPerRow,
        // so with N = 3 point 4 is in row 1.
        for (int t = 0; t < request.rows; ++t)
            request.rowTemperature[t] = TP[t];
        for (int i = 0; i < *NP; ++i)
            request.points.push_back({X[i], Y[i], i / request.pointsPerRow});

        const vexa001::FitResult fit = vexa001::fitCompensation(request);
        switch (fit.status) {
        case vexa001::FitStatus::Ok: break;
        case vexa001::FitStatus::NotFinite: return fail(VEXA001_NOT_FINITE);
        case vexa001::FitStatus::Singular: return fail(VEXA001_SINGULAR);
        case vexa001::FitStatus::NoSolution: return fail(VEXA001_NO_SOLUTION);
        }

        // Results are written only once the fit returned Ok. Result1 is the largest residual and
        // the rest follow the coefficient order.
        const auto &c = fit.coefficients;
        *result1 = fit.largestResidual;
        *result2 = c.offset;
        *result3 = c.ct1;
        *result4 = c.ct2;
        *result5 = c.gain;
        *result6 = c.stc1;
        *result7 = c.stc2;
        *result8 = c.ks;
        *result9 = c.k3;
        return VEXA001_OK;
    } catch (...) {
        // Any exception, such as a failed allocation while filling the points, ends here as
        // INTERNAL_ERROR, so none crosses the C boundary.
        return fail(VEXA001_INTERNAL_ERROR);
    }
}
