// Compute-and-write end to end, without the link: readings of a sensor go
// through the gain shift, the library loop and the register encodings into a
// chip image, and the chip's compensation then reproduces the targets.

#include "calibrationfixture.h"

#include "coefficients/algorithmtest.h"
#include "coefficients/rangescaling.h"
#include "coefficients/vexa001library.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rx::coefficients {
namespace {

using testing::apply;
using testing::Image;

// Models a sensor's raw ADC counts over the normalised pressure p. d scales the whole polynomial
// per degree away from the reference temperature, and b adds a constant drift per degree.
struct Sensor {
    // raw(p, T) = (a0 + a1·p + a2·p² + a3·p³) · (1 + d·dT) + b·dT, p = 0…1
    double a0, a1, a2, a3, d, b;
    double raw(double p, double temperature) const
    {
        const double dT = temperature - kReferenceTemperature;
        return (a0 + a1 * p + a2 * p * p + a3 * p * p * p) * (1 + d * dT) + b * dT;
    }
};

struct PipelineCase {
    const char *name;
    int T;
    int N;
    Sensor sensor;
};

class CalibrationPipeline : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(CalibrationPipeline, CalibratedChipOutputsTheTargets)
{
    // T rows of N points are built for the sensor in this case. Readings are rounded to whole
    // counts, as an ADC would deliver them.
    const PipelineCase c = GetParam();
    PointTable table;
    table.T = c.T;
    table.N = c.N;
    // Rows are taken from temp in order, so T = 2 uses 25 and 85, and T = 3 adds −20.
    table.temp = {25, 85, -20, 85};
    for (int k = 0; k < c.N; ++k) {
        const double p = double(k) / (c.N - 1);
        // Points are spread evenly from 4 to 20 mA. Example: N = 3 gives 4, 12 and 20.
        table.target[k] = 4 + 16 * p; // mA
        for (int t = 0; t < c.T; ++t)
            table.adc[t][k] = std::round(c.sensor.raw(p, table.temp[t]));
    }

    // The gain shift is chosen from the lowest and highest reading of the first row only.
    const auto shift = searchGainShift(table.adc[0][0], table.adc[0][c.N - 1]);
    ASSERT_TRUE(shift.ok());
    const double fullScale = *normalisationFullScale(true, 24.0, 0, false);
    const auto input = buildCalibratePInput(table, *shift, fullScale);
    ASSERT_TRUE(input.ok());
    Vexa001Library library;
    // The library is asked for coefficients over rising output-offset bytes. The accepted result
    // carries the byte that must be written alongside the coefficients.
    const auto accepted = searchCoefficients(library, *input);
    ASSERT_TRUE(accepted.ok()) << faultMessage(accepted.fault).toStdString();

    Image chip{};
    const GainShiftRegisters g = gainShiftRegisters(*shift, 0);
    // The chip image is assembled in the same blocks a real write would send. Neutral range
    // scaling keeps the compensated output in normalised units.
    for (const RegisterBlock &b : {g.shift, g.digitalOffset, g.fineGain})
        apply(chip, b);
    for (const RegisterBlock &b : coefficientRegisterBlocks(accepted->coefficients, accepted->outputOffsetByte))
        apply(chip, b);
    for (const RegisterBlock &b : neutralRangeScalingBlocks())
        apply(chip, b);
    const CompensationRegisters registers = decodeCompensationRegisters(chip);

    // Within 0.05 % of the 16 mA span at every calibration point.
    for (int t = 0; t < c.T; ++t) {
        for (int k = 0; k < c.N; ++k) {
            const CompensationStages s = compensate(registers, table.adc[t][k], table.temp[t]);
            // clamped is normalised, so multiplying by fullScale returns mA. 0.0005 · 16 = 0.008
            // mA is 0.05 % of the span.
            EXPECT_NEAR(s.clamped * fullScale, table.target[k], 0.0005 * 16) << "row " << t << " point " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, CalibrationPipeline,
    ::testing::Values(PipelineCase{"LinearTwoPoints", 1, 2, {-1500000, 3200000, 0, 0, 0, 0}},
                      PipelineCase{"CurvedThreePoints", 1, 3, {200000, 2600000, -180000, 0, 0, 0}},
                      PipelineCase{"CubicFourPoints", 1, 4, {-400000, 2100000, 150000, -90000, 0, 0}},
                      PipelineCase{"TwoTemperatures", 2, 2, {-800000, 3000000, 0, 0, -0.0015, 900}},
                      PipelineCase{"ThreeTemperatures", 3, 2, {-800000, 3000000, 0, 0, -0.0012, 700}},
                      PipelineCase{"TwoTemperaturesCurved", 2, 3, {100000, 2500000, -120000, 0, -0.001, 500}}),
    [](const auto &info) { return std::string(info.param.name); });

// The library-free route on a three-point board: its curve meets the targets
// at the two outer points always, and at the middle one when the sensor is
// straight.
TEST(AlgorithmTestPipeline, WrittenChipMeetsTheOuterTargets)
{
    // The curved sensor sags by 250000·0.25 = 62500 counts at the middle point, relative to a
    // straight line through its ends.
    for (const Sensor sensor : {Sensor{-1800000, 3400000, 0, 0, 0, 0}, Sensor{-1500000, 3300000, -250000, 0, 0, 0}}) {
        const bool straight = sensor.a2 == 0;
        SCOPED_TRACE(straight ? "straight" : "curved");
        PointTable table;
        table.T = 1;
        table.N = 3;
        table.temp = {25, 85, -20, 85};
        for (int k = 0; k < 3; ++k) {
            // The targets are 4, 12 and 20 mA at p = 0, 0.5 and 1.
            table.target[k] = 4 + 8 * k;
            table.adc[0][k] = std::round(sensor.raw(k / 2.0, 25));
        }
        const auto shift = searchGainShift(table.adc[0][0], table.adc[0][2]);
        ASSERT_TRUE(shift.ok());
        // A full scale of 24 is passed directly here, and the same 24 converts the output back to
        // mA below.
        const auto input = buildCalibratePInput(table, *shift, 24.0);
        ASSERT_TRUE(input.ok());
        const auto result = computeAlgorithmTest(*input);
        ASSERT_TRUE(result.ok());

        Image chip{};
        const GainShiftRegisters g = gainShiftRegisters(*shift, 0);
        for (const RegisterBlock &b : {g.shift, g.digitalOffset, g.fineGain})
            apply(chip, b);
        for (const RegisterBlock &b : algorithmTestRegisterBlocks(*result))
            apply(chip, b);
        for (const RegisterBlock &b : neutralRangeScalingBlocks())
            apply(chip, b);
        const CompensationRegisters registers = decodeCompensationRegisters(chip);
        for (int k = 0; k < 3; ++k) {
            // The algorithm test fits its curve only through the outer points, so the middle point
            // is checked only for the straight sensor.
            if (k == 1 && !straight)
                continue;
            const double out = compensate(registers, table.adc[0][k], 25).clamped * 24;
            EXPECT_NEAR(out, table.target[k], 0.0005 * 16) << "point " << k;
        }
    }
}

} // namespace
} // namespace rx::coefficients
