#include "opsbench.h"

#include "coefficients/operations/algorithmtestrun.h"
#include "coefficients/operations/coefficientsteps.h"

namespace rx::coefficients::testing {
namespace {

using records::OutputType;
using Result = AlgorithmTestRun::Result;

AlgorithmTestInput threePoints(const std::vector<double> &readings, OutputType target)
{
    AlgorithmTestInput in;
    in.target = target;
    in.table.N = static_cast<int>(readings.size());
    for (std::size_t k = 0; k < readings.size(); ++k) {
        in.table.adc[0][k] = readings[k];
        in.table.target[k] = 4.0 + 16.0 * k / (readings.size() - 1);
    }
    in.table.temp[0] = 25;
    return in;
}

class AlgorithmTestBench : public OpsBench {};

// Three points of one temperature without the library: offset and gain
// through the outer points, KS from the curvature, output offset one half.
TEST_F(AlgorithmTestBench, ThreePointsAreMetWithoutTheLibrary)
{
    connectBoard();
    calibrateDac(24.0);
    setChannelsForCollection();
    const std::vector<double> pressures{0.0, 0.5, 1.0};
    const AlgorithmTestInput input = threePoints(collect(pressures), OutputType::Current);

    AlgorithmTestRun op(owi, view, prompt);
    ASSERT_EQ(op.run(input), Result::Done) << prompt.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(view.statuses.last(), text::calibrationDone);
    EXPECT_EQ(view.texts[control::HP0], QStringLiteral("100"));
    EXPECT_EQ(view.texts[control::LP0], QStringLiteral("0"));
    // It restarts no meter and no chip polling after success.
    EXPECT_FALSE(view.timer(control::Timer_amp).has_value());
    EXPECT_NE(view.timer(control::Timer_adc), true);

    powerCycle("AVS_MA1");
    const std::vector<std::uint8_t> zero{0, 0};
    EXPECT_EQ(chipEeprom(0xAB, 0xAE), std::vector<std::uint8_t>(4, 0)); // CT1, CT2
    EXPECT_EQ(chipEeprom(0xB1, 0xB4), std::vector<std::uint8_t>(4, 0)); // STC1, STC2
    EXPECT_EQ(chipEeprom(0xB7, 0xB8), zero);                            // coefficient 9
    EXPECT_EQ(chip().eepromValue(0xCE, now()), op.computed()->outputOffsetByte);
    EXPECT_GE(op.computed()->outputOffsetByte, 63);
    EXPECT_LE(op.computed()->outputOffsetByte, 64);
    // The outer points fix offset and gain exactly; KS taken as a(2)/a(1)²
    // meets the middle one closely but not exactly.
    EXPECT_LT(std::fabs(outputAt(0.0) - 4.0) / 16.0, 1e-4);
    EXPECT_LT(std::fabs(outputAt(1.0) - 20.0) / 16.0, 1e-4);
    EXPECT_LT(std::fabs(outputAt(0.5) - 12.0) / 16.0, 5e-4);
}

TEST_F(AlgorithmTestBench, TheTenVoltTargetDoesNotCount)
{
    connectBoard("AVS_VO3");
    AlgorithmTestRun op(owi, view, prompt);
    EXPECT_EQ(op.run(threePoints({-2000000, 0, 2000000}, OutputType::Voltage10V)), Result::NoOutputMode);
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("没有选择校准模式，请重新选择校准模式")});
}

TEST_F(AlgorithmTestBench, TwoPointsAreRefusedBeforeAnyCoefficientIsWritten)
{
    connectBoard();
    const auto before = chipRegisters(0xA9, 0xCE);
    AlgorithmTestRun op(owi, view, prompt);
    EXPECT_EQ(op.run(threePoints({-2000000, 2000000}, OutputType::Current)), Result::ComputationFailed);
    EXPECT_EQ(prompt.messages, QStringList{faultMessage(CoefficientFault::PointCount)});
    const auto after = chipRegisters(0xA9, 0xCE);
    // Only the gain shift's registers (0xC9–0xCD) have changed.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + (0xC9 - 0xA9), after.begin()));
    EXPECT_EQ(before.back(), after.back());
    EXPECT_EQ(chip().registerValue(0x30, now()), 3);
    EXPECT_EQ(view.timer(control::Timer_adc), true);
}

} // namespace
} // namespace rx::coefficients::testing
