#pragma once

#include "coefficients/coefficientcalculator.h"
#include "coefficients/coefficientfault.h"
#include "coefficients/gainshift.h"

#include <array>

// From the step-7 point table to the normalised arrays the library fits.
namespace rx::coefficients {

// The point table as numbers (each cell read with the leading-number rule).
struct PointTable {
    int T = 1;                                  // temperature rows, 1–3
    int N = 2;                                  // pressure points, 2–4
    std::array<double, 4> target{};             // Text_ds(k): wanted output, mA or V
    std::array<std::array<double, 4>, 3> adc{}; // Text_temp_t(k): raw pressure reading
    std::array<double, 4> temp{};               // Text_tem_sj(r): row temperature, °C
};

// 3·(T − 1) + (N − 1): 1 for (1, 2) … 9 for (3, 4).
int calibrationMode(int T, int N);

// Output full scale the targets are divided by: 24 (mA) for the current loop;
// for voltage targets 5.03 when DAC_HI_OUT ≤ 5, else 11. When no DAC
// calibration has measured the high point (DAC_HI_OUT = 0) after a factory
// initialisation, the selected target's own full scale (5.03 or 11): a 10 V
// board is not to be normalised as a 5 V one. A voltage target with neither a
// DAC calibration nor a factory initialisation is refused with
// NoDacCalibration.
Computed<double> normalisationFullScale(bool currentMode, double targetFullScale, double DAC_HI_OUT,
                                        bool FactoryInitDone);

// Y(i) = target(k) / fullScale, X(i) = 2^n · (1 + S) · (adc(t, k) − OFF) / 2^23,
// TP(i) = temp(k) for i = k + N·t, everything else 0; NP, MODE set, OS = 0.
// TP(t) for t < T always holds row t's temperature — also with T = 3, N = 2,
// where the plain k-indexing would put temp(0) there and hide row 2.
// PointCount when T or N lies outside 1–3 / 2–4.
Computed<CalibratePInput> buildCalibratePInput(const PointTable &table, const GainShift &shift, double fullScale);

} // namespace rx::coefficients
