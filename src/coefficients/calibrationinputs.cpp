/*
 * Turns the step-7 point table into the coefficient fit's inputs: the mode number, the full scale
 * the targets are divided by, and the filled arrays with point count and mode.
 */
#include "coefficients/calibrationinputs.h"

namespace rx::coefficients {

int calibrationMode(int T, int N)
{
    // For example, T = 2 and N = 3 give 3 + 2 = 5.
    return 3 * (T - 1) + (N - 1);
}

Computed<double> normalisationFullScale(bool currentMode, double targetFullScale, double DAC_HI_OUT,
                                        bool FactoryInitDone)
{
    if (currentMode)
        return Computed<double>::success(24.0);
    if (DAC_HI_OUT == 0) {
        if (!FactoryInitDone)
            return Computed<double>::failure(CoefficientFault::NoDacCalibration);
        return Computed<double>::success(targetFullScale);
    }
    // A measured high point picks the range: 4.9 gives 5.03 and 10 gives 11.
    return Computed<double>::success(DAC_HI_OUT <= 5 ? 5.03 : 11.0);
}

Computed<CalibratePInput> buildCalibratePInput(const PointTable &table, const GainShift &shift, double fullScale)
{
    if (table.T < 1 || table.T > 3 || table.N < 2 || table.N > 4)
        return Computed<CalibratePInput>::failure(CoefficientFault::PointCount);

    CalibratePInput in;
    for (int t = 0; t < table.T; ++t) {
        for (int k = 0; k < table.N; ++k) {
            // Points are laid out row by row. T = 2, N = 3 fills indices 0–5, with row 1 starting
            // at 3.
            const int i = k + table.N * t;
            in.Y[i] = table.target[k] / fullScale;
            in.TP[i] = table.temp[k];
            in.X[i] = normalisedReading(shift.n, shift.S, shift.OFF, table.adc[t][k]);
        }
    }
    // The library reads row t's temperature at index t.
    for (int t = 0; t < table.T; ++t)
        in.TP[t] = table.temp[t];
    in.NP = table.T * table.N;
    in.MODE = calibrationMode(table.T, table.N);
    return Computed<CalibratePInput>::success(in);
}

} // namespace rx::coefficients
