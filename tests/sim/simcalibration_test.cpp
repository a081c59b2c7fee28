#include "simchip_fixture.h"

#include "coefficients/coefficientsearch.h"
#include "coefficients/gainshift.h"
#include "coefficients/vexa001library.h"
#include "sim/simsensor.h"

#include <algorithm>
#include <cmath>

namespace rx::sim::testing {
namespace {

using namespace rx::coefficients;

// What the bench promises: the default sensor on a fresh board is off by
// percent, and a four-point calibration with the shared model brings it
// within 0.01 % of span at the points and 0.05 % between them.
TEST_F(ChipBench, FourPointCalibrationMeetsTheBenchAccuracy)
{
    powerAndActivate();
    calibrateDac(4.0, 20.0);
    ask(QStringLiteral("SEND_ACT!"));

    // Channel settings for collection: raw results, corrections off, gain 96
    // (what automatic gain picks for this sensor), 10 Hz.
    write(0x30, {0});
    write(0xA4, {0xB9});
    write(0xA5, {0x01});
    write(0xA9, {0, 0});
    write(0xC9, {0, 0, 0, 0});
    write(0xCD, {0});
    write(0xB9, {0, 0, 0});
    write(0xBC, {1, 0, 0});
    write(0xD7, {0});
    write(0x30, {3});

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

} // namespace
} // namespace rx::sim::testing
