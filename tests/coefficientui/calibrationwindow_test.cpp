#include "calibrationwindow.h"

#include "coefficients/operations/coefficientsteps.h"
#include "link/commands.h"
#include "workflow/numerictext.h"

#include <algorithm>
#include <cmath>

namespace rx::coefficientuitest {
namespace {

using namespace control;
using control::Command_XUJS;
using control::element;

struct ModeCase {
    const char *name;
    const QString &button;
    records::OutputType output;
    const QString &lowField;
    const QString &highField;
    double low;
    double high;
};

const ModeCase kModes[] = {
    {"Current", Command_dianliu, records::OutputType::Current, Text_bs_ajl, Text_bs_ajh, 4.0, 20.0},
    {"FiveVoltAbsolute", Command_juedui_v, records::OutputType::Absolute5V, Text_bs_vjl, Text_bs_vjh, 1.0, 4.0},
    {"TenVolt", Command_10V, records::OutputType::Voltage10V, Text_bs_vjl, Text_bs_vjh, 2.0, 10.0},
};

const double kPressures[] = {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};

// Steps 2 to 7 through the window: range and target, four pressure points,
// activation, DAC calibration, constant voltage at gain 64, apply settings,
// the readings at pressures set on the bench.
void collectFourPoints(CalibrationWindow &w, const ModeCase &m)
{
    // Step 2: range and target; four pressure points.
    w.type(m.lowField, QString::number(m.low));
    w.type(m.highField, QString::number(m.high));
    w.click(m.button);
    ASSERT_EQ(w.state(m.button), shell::StepState::Done);
    w.select(Combo_jz_ylnum, 2);
    // Steps 3 and 4.
    w.click(Command_WR_ACT);
    ASSERT_EQ(w.state(Command_WR_ACT), shell::StepState::Done) << w.messages().toStdString();
    w.click(Command_dac_jz);
    ASSERT_EQ(w.state(Command_dac_jz), shell::StepState::Done) << w.messages().toStdString();
    // Steps 5 and 6: constant voltage from the first reference, gain 64, apply.
    w.ctl<QAbstractButton>(Option_jl_v)->click();
    w.select(Combo_ref_set, 0);
    w.select(Combo_sp_pga, 10);
    w.click(Command_set_ok);
    ASSERT_EQ(w.state(Command_set_ok), shell::StepState::Done) << w.messages().toStdString();

    // Step 7: the bench at each pressure, the display ticks, the operator collects.
    w.type(element(Text_tem_sj, 0), QStringLiteral("25"));
    w.click(element(Command_temp_cj, 0));
    auto *display = w.ctl<shell::GuardedTimer>(timer::Timer_adc);
    for (int k = 0; k < 4; ++k) {
        w.rig.bench.control(QStringLiteral("pressure %1").arg(kPressures[k], 0, 'g', 17));
        w.wait(300);
        ASSERT_TRUE(display->fire());
        w.click(element(Command_padc_cj(0), k));
    }
}

class FullCalibrationThroughTheWindow : public ::testing::TestWithParam<ModeCase> {
protected:
    // The board's output at a pressure set on the bench, as the simulator has it.
    double outputAt(double pressure)
    {
        w.rig.bench.control(QStringLiteral("pressure %1").arg(pressure, 0, 'g', 17));
        w.wait(400);
        return w.rig.bench.adapter().trueOutput(w.now());
    }

    CalibrationWindow w;
};

TEST_P(FullCalibrationThroughTheWindow, LeavesABurnedBoardOnItsTargetsAndTheRecordUnderItsChipID)
{
    const ModeCase m = GetParam();
    ASSERT_TRUE(w.window().startUp()) << w.messages().toStdString();
    ASSERT_TRUE(w.window().isConnected());

    ASSERT_NO_FATAL_FAILURE(collectFourPoints(w, m));

    // Step 8: compute and write (it burns), release, power the board again.
    records::CalibrationRecord expected = w.coefficients().setupRecord();
    w.rig.prompt.messages.clear();
    w.click(Command_XUJS);
    EXPECT_EQ(w.messages(), QString());
    EXPECT_EQ(w.window().statusText(), coefficients::text::calibrationDone);
    EXPECT_TRUE(w.ctl(Command_XUJS)->isEnabled());
    // Neutral range scaling, as the option page's refresh shows it.
    EXPECT_EQ(workflow::numericValue(w.text(QStringLiteral("Text_scale_s"))), 1.0);
    EXPECT_EQ(workflow::numericValue(w.text(QStringLiteral("Text_scale_off"))), 0.0);
    w.click(Command_BS_JZ_END);
    w.rig.link.Comm_Send(cmd::PowerOff, 500);
    w.wait(200);
    w.click(m.button);

    // The EEPROM holds what the window wrote and the board applies it after power-up.
    const chip::RamImage &image = w.window().state().ram_image;
    for (int a = 0xA7; a <= 0xCE; ++a)
        EXPECT_EQ(w.chip().eepromValue(a, w.now()), image.at(a)) << "register " << std::hex << a;
    EXPECT_EQ(w.chip().eepromValue(0xD7, w.now()), image.at(0xD7));

    const double span = m.high - m.low;
    double worstAtPoints = 0.0;
    for (int k = 0; k < 4; ++k) {
        const double target = w.text(element(Text_ds, k)).toDouble();
        EXPECT_NEAR(target, m.low + kPressures[k] * span, 5e-4);
        worstAtPoints = std::max(worstAtPoints, std::fabs(outputAt(kPressures[k]) - target) / span);
    }
    double worstBetween = 0.0;
    for (int k = 0; k <= 30; ++k) {
        const double p = k / 30.0;
        worstBetween = std::max(worstBetween, std::fabs(outputAt(p) - (m.low + p * span)) / span);
    }
    RecordProperty("worst_at_points_percent_of_span", QString::number(worstAtPoints * 100, 'g', 3).toStdString());
    RecordProperty("worst_between_percent_of_span", QString::number(worstBetween * 100, 'g', 3).toStdString());
    std::printf("[ %s ] worst at the points %.5f %% of span, between them %.5f %%\n", m.name, worstAtPoints * 100,
                worstBetween * 100);
    EXPECT_LT(worstAtPoints, 1e-4);
    EXPECT_LT(worstBetween, 5e-4);

    // The record of the calibration: every column of the window's setup, under ChipID.
    const QString ChipID = w.window().state().ChipID;
    EXPECT_EQ(ChipID, records::chipIdFromImage(image.bytes()));
    ASSERT_EQ(ChipID.size(), 8);
    const records::LoadResult stored = w.memory.load(ChipID);
    ASSERT_TRUE(stored.found());
    expected.id = ChipID;
    expected.outputType = m.output;
    EXPECT_EQ(stored.record, expected);
    EXPECT_EQ(stored.record.pressureReadings[0][3], w.text(element(Text_temp(0), 3)));
    EXPECT_EQ(stored.record.pressureGainPosition, 10);
    EXPECT_EQ(stored.record.pressurePointsPosition, 2);
    EXPECT_TRUE(stored.record.constantVoltage);
}

INSTANTIATE_TEST_SUITE_P(EveryOutputMode, FullCalibrationThroughTheWindow, ::testing::ValuesIn(kModes),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace rx::coefficientuitest

namespace rx::coefficientuitest {
namespace {

TEST(FactoryWriteThroughTheWindow, GivesANewIdentityTheFactorySetUpAndACalibratedBurnedBoard)
{
    CalibrationWindow w;
    ASSERT_TRUE(w.window().startUp());
    ASSERT_NO_FATAL_FAILURE(collectFourPoints(w, kModes[0]));
    const QString before = records::chipIdFromImage(w.window().state().ram_image.bytes());

    w.rig.prompt.messages.clear();
    w.click(QStringLiteral("Command_fc_init"));
    EXPECT_EQ(w.messages(), QString());
    EXPECT_TRUE(w.window().state().FactoryInitDone);
    EXPECT_EQ(w.state(QStringLiteral("Command_fc_init")), shell::StepState::Done);
    EXPECT_TRUE(w.ctl(QStringLiteral("Command_fc_init"))->isEnabled());

    // The new identity is the chip's, and its record is kept under it.
    const QString ChipID = w.window().state().ChipID;
    ASSERT_EQ(ChipID.size(), 8);
    EXPECT_NE(ChipID, before);
    QString inChip;
    for (int a = 0xD1; a <= 0xD4; ++a)
        inChip += QStringLiteral("%1").arg(w.chip().eepromValue(a, w.now()), 2, 16, QLatin1Char('0')).toUpper();
    EXPECT_EQ(inChip, ChipID);
    EXPECT_TRUE(w.memory.load(ChipID).found());
    // The factory set-up in the step controls.
    EXPECT_EQ(w.selection(Combo_sp_pga), 9);
    EXPECT_DOUBLE_EQ(workflow::numericValue(w.ctl<QComboBox>(Combo_CLAMPH)->currentText()), 22.5);
    EXPECT_DOUBLE_EQ(workflow::numericValue(w.ctl<QComboBox>(Combo_CLAMPL)->currentText()), 3.516);
}

} // namespace
} // namespace rx::coefficientuitest
