#include "simchip_fixture.h"

#include "coefficients/calibrationinputs.h"
#include "coefficients/coefficientsearch.h"
#include "coefficients/gainshift.h"
#include "coefficients/vexa001library.h"
#include "sim/simsensor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rx::sim::testing {
namespace {

using namespace rx::coefficients;

// What the bench promises: the default sensor on a fresh board is off by
// percent, and a four-point calibration with the program's encoders brings it
// within 0.01 % of span at the points and 0.05 % between them.
TEST_F(ChipBench, FourPointCalibrationMeetsTheBenchAccuracy)
{
    powerAndActivate();
    calibrateDac(4.0, 20.0);
    ask(QStringLiteral("SEND_ACT!"));

    setChannelsForCollection();

    const std::vector<double> pressures{0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
    std::vector<double> adc;
    for (double p : pressures) {
        bench.sensor().setPressure(p);
        wait(300);
        adc.push_back(read24(0x06));
    }

    const auto shift = searchGainShift(adc.front(), adc.back());
    ASSERT_TRUE(shift.ok());
    const GainShiftRegisters shiftBlocks = gainShiftRegisters(*shift, 0);
    CalibratePInput input;
    for (std::size_t k = 0; k < pressures.size(); ++k) {
        input.Y[k] = (4.0 + 16.0 * pressures[k]) / 24.0;
        input.TP[k] = 25.0;
        input.X[k] = std::ldexp(1.0, shift->n) * (1.0 + shift->S) * (adc[k] - shift->OFF) / 8388608.0;
    }
    input.NP = 4;
    input.MODE = 3;
    Vexa001Library library;
    const auto accepted = searchCoefficients(library, input);
    ASSERT_TRUE(accepted.ok()) << faultMessage(accepted.fault).toStdString();

    write(0x30, {0});
    for (const RegisterBlock &b : {shiftBlocks.shift, shiftBlocks.digitalOffset, shiftBlocks.fineGain})
        write(b.address, std::vector<int>(b.bytes.begin(), b.bytes.end()));
    for (const RegisterBlock &b : coefficientRegisterBlocks(accepted->coefficients, accepted->outputOffsetByte))
        write(b.address, std::vector<int>(b.bytes.begin(), b.bytes.end()));
    write(0xA5, {0x00});
    write(0x30, {3});

    auto errorOfSpan = [&](double p) {
        bench.sensor().setPressure(p);
        wait(300);
        return std::fabs(chip().output(now()) - (4.0 + 16.0 * p)) / 16.0;
    };
    for (double p : pressures)
        EXPECT_LT(errorOfSpan(p), 1e-4) << "at calibration point " << p;
    double worst = 0.0;
    for (int k = 0; k <= 20; ++k)
        worst = std::max(worst, errorOfSpan(k / 20.0));
    EXPECT_LT(worst, 5e-4);
}

// The temperature terms only act away from 25 °C, so a calibration at one
// temperature cannot tell whether the chip reads CT1, CT2, STC1 and STC2
// where and as the program writes them. Three rows at -10, 25 and 70 °C
// through the program's own input builder, then the output at each
// temperature: the sensor's drift (percent over this span) must be gone.
TEST_F(ChipBench, ThreeTemperatureCalibrationRemovesTheDrift)
{
    powerAndActivate();
    calibrateDac(4.0, 20.0);
    ask(QStringLiteral("SEND_ACT!"));
    setChannelsForCollection();

    const std::vector<double> pressures{0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
    const std::array<double, 3> temperatures{25.0, 70.0, -10.0};
    PointTable table;
    table.T = 3;
    table.N = 4;
    for (int t = 0; t < table.T; ++t) {
        table.temp[t] = temperatures[t];
        bench.sensor().setTemperature(temperatures[t]);
        for (int k = 0; k < table.N; ++k) {
            table.target[k] = 4.0 + 16.0 * pressures[k];
            bench.sensor().setPressure(pressures[k]);
            wait(300);
            table.adc[t][k] = read24(0x06);
        }
    }

    const auto shift = searchGainShift(table.adc[0][0], table.adc[0][3]);
    ASSERT_TRUE(shift.ok());
    const auto input = buildCalibratePInput(table, *shift, 24.0);
    ASSERT_TRUE(input.ok());
    Vexa001Library library;
    const auto accepted = searchCoefficients(library, *input);
    ASSERT_TRUE(accepted.ok()) << faultMessage(accepted.fault).toStdString();
    ASSERT_NE(accepted->coefficients.CT1, 0.0);
    ASSERT_NE(accepted->coefficients.STC1, 0.0);

    const GainShiftRegisters shiftBlocks = gainShiftRegisters(*shift, 0);
    write(0x30, {0});
    for (const RegisterBlock &b : {shiftBlocks.shift, shiftBlocks.digitalOffset, shiftBlocks.fineGain})
        write(b.address, std::vector<int>(b.bytes.begin(), b.bytes.end()));
    for (const RegisterBlock &b : coefficientRegisterBlocks(accepted->coefficients, accepted->outputOffsetByte))
        write(b.address, std::vector<int>(b.bytes.begin(), b.bytes.end()));
    write(0xA5, {0x00});
    write(0x30, {3});

    auto errorOfSpan = [&](double p, double celsius) {
        bench.sensor().setPressure(p);
        bench.sensor().setTemperature(celsius);
        wait(300);
        return std::fabs(chip().output(now()) - (4.0 + 16.0 * p)) / 16.0;
    };
    for (double celsius : {-10.0, 25.0, 70.0, 45.0}) {
        double worst = 0.0;
        for (int k = 0; k <= 20; ++k)
            worst = std::max(worst, errorOfSpan(k / 20.0, celsius));
        EXPECT_LT(worst, 5e-4) << "at " << celsius << " °C";
    }
}

} // namespace
} // namespace rx::sim::testing
