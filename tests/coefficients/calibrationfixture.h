#pragma once
// Points of a board whose chip holds known coefficients: the readings are
// found by inverting the compensation model, so the true answer is known.

#include "coefficients/calibrationinputs.h"
#include "coefficients/coefficientsearch.h"
#include "coefficients/compensationmodel.h"
#include "coefficients/gainshift.h"

#include <array>
#include <cmath>

namespace rx::coefficients::testing {

using Image = std::array<std::uint8_t, 256>;

inline void apply(Image &image, const RegisterBlock &block)
{
    for (std::size_t i = 0; i < block.bytes.size(); ++i)
        image[block.address + i] = block.bytes[i];
}

// Coefficients of the model family that T rows and N points can determine.
inline CompensationCoefficients familyCoefficients(int T, int N)
{
    CompensationCoefficients c;
    c.offset = -0.9;
    c.gain = 0.55;
    if (N >= 3)
        c.KS = 0.06;
    if (N >= 4)
        c.K3 = -0.03;
    if (T >= 2) {
        c.CT1 = 0.0011;
        c.STC1 = -0.0008;
    }
    if (T >= 3) {
        c.CT2 = 0.000012;
        c.STC2 = -0.000009;
    }
    return c;
}

// X that the model maps to y at this temperature (the curve rises over −2…2).
inline double invert(const CompensationCoefficients &c, double OS, double y, double temperature)
{
    double lo = -2, hi = 2;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (compensatedOutput(c, OS, mid, temperature) < y ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

struct ModelBoard {
    Image registers{};             // what the chip holds
    CompensationRegisters decoded; // and how it reads them
    GainShift shift{1, 0.125, 100000.0};
    int osByte = 3;
    PointTable table; // targets normalised (full scale 1)

    ModelBoard(int T, int N, const CompensationCoefficients &c)
    {
        const GainShiftRegisters g = gainShiftRegisters(shift, 0);
        apply(registers, g.shift);
        apply(registers, g.digitalOffset);
        apply(registers, g.fineGain);
        for (const RegisterBlock &b : coefficientRegisterBlocks(c, osByte))
            apply(registers, b);
        registers[0xBC] = 1; // neutral scaling
        decoded = decodeCompensationRegisters(registers);

        table.T = T;
        table.N = N;
        table.temp = {-20, 25, 85, 85};
        for (int k = 0; k < N; ++k)
            table.target[k] = 0.2 + 0.6 * k / (N - 1);
        const double countsPerX = 8388608.0 / (std::ldexp(1.0, shift.n) * (1 + shift.S));
        for (int t = 0; t < T; ++t)
            for (int k = 0; k < N; ++k)
                table.adc[t][k] =
                    shift.OFF
                    + countsPerX * invert(decoded.coefficients, decoded.outputOffset, table.target[k], table.temp[t]);
    }

    CalibratePInput input() const
    {
        CalibratePInput in = *buildCalibratePInput(table, shift, 1.0);
        in.OS = decoded.outputOffset;
        return in;
    }
};

} // namespace rx::coefficients::testing
