/*
 * Window-level tests that drive the workflow form through a ProgramRig with a simulated bench:
 * sensor, chip, adapter and a virtual clock. The fixture finds controls by name, clicks them,
 * reads step states and text, and advances time, so each test walks the operator's order of steps:
 * start up, choose a target, activate, calibrate the DAC, set the channel, collect points,
 * release. The checks look at control state and at what the adapter logged or the prompt showed.
 */
#include "programrig.h"
#include "qstringprint.h"
#include "shell/guardedtimer.h"
#include "shell/stepstate.h"
#include "view/controlnames.h"
#include "workflow/activation.h"
#include "workflow/daccalibration.h"
#include "workflow/outputtargetstep.h"
#include "workflow/ui/workflowcontroller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace rx;
using namespace rx::workflow;
using namespace rx::control;
using rx::shell::StepState;
using rx::testsupport::ProgramRig;

namespace {

class WorkflowWindow : public ::testing::Test {
protected:
    // The profile defaults to rx40m. Rx9kwWindow passes the other profile through this
    // constructor.
    explicit WorkflowWindow(const ProgramProfile &profile = ProgramProfile::rx40m()) : rig(profile), w(rig.window()) {}

    template <class T = QWidget> T *ctl(const QString &name)
    {
        // A missing control is reported as a failure naming the control, and the null pointer is
        // still returned.
        T *c = w.control<T>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    void click(const QString &name) { ctl<QAbstractButton>(name)->click(); }
    StepState state(const QString &button) { return shell::stepState(ctl(button)); }
    QString text(const QString &name) { return ctl<QLineEdit>(name)->text(); }
    shell::GuardedTimer *timer(const QString &name) { return ctl<shell::GuardedTimer>(name); }
    // Advances the bench's virtual clock instead of sleeping for real time.
    void wait(int ms) { rig.bench.virtualClock()->sleepMs(ms); }

    ProgramRig rig;
    // A reference into the rig's window, so the rig must be built first; the member order below
    // ensures that.
    shell::frmTest &w;
};

TEST_F(WorkflowWindow, StartUpFillsTheStepListsWithTheirFirstSelections)
{
    ASSERT_TRUE(w.startUp());
    EXPECT_EQ(ctl<QComboBox>(Combo_sp_pga)->count(), 16);
    EXPECT_EQ(ctl<QComboBox>(Combo_IEXC2_set)->itemText(15), QStringLiteral("外置电阻产生IEXC1"));
    EXPECT_EQ(ctl<QComboBox>(Combo_CLAMPH)->currentText(), QStringLiteral("22.500"));
    EXPECT_EQ(ctl<QComboBox>(Combo_CLAMPL)->currentText(), QStringLiteral("3.516"));
    EXPECT_EQ(ctl<QComboBox>(Combo_jz_ylnum)->currentText(), QStringLiteral("2"));
    EXPECT_EQ(ctl<QComboBox>(Combo_odr_p_set)->currentIndex(), 0);
    // The gain list is filled but nothing is selected, unlike the other lists, which start on
    // their first entry.
    EXPECT_EQ(ctl<QComboBox>(Combo_sp_pga)->currentIndex(), -1);
}

TEST_F(WorkflowWindow, AnOperatorTakesABoardFromTargetToFilledTableAndReleasesIt)
{
    // Zero sensor noise makes each collected count repeat exactly. The current-stage errors give
    // the DAC fit something to correct.
    rig.bench.sensor().setNoiseCounts(0);
    rig.bench.chip().outputStage().setErrors(sim::SimOutputStage::Kind::Current, {0.005, 0.05});
    ASSERT_TRUE(w.startUp());

    // Step 2: current loop; the standard values follow its range.
    click(Command_dianliu);
    EXPECT_EQ(state(Command_dianliu), StepState::Done);
    EXPECT_EQ(text(element(Text_ds, 0)), QStringLiteral("4.000"));
    EXPECT_EQ(text(element(Text_ds, 1)), QStringLiteral("20.000"));
    // Choosing a target starts the ammeter timer.
    EXPECT_TRUE(timer(timer::Timer_amp)->isEnabled());

    // Step 3 and 4.
    click(Command_WR_ACT);
    EXPECT_EQ(state(Command_WR_ACT), StepState::Done);
    // Activating also completes the read step.
    EXPECT_EQ(state(Command_OWI_READ), StepState::Done);
    click(Command_dac_jz);
    EXPECT_EQ(state(Command_dac_jz), StepState::Done);
    EXPECT_EQ(w.statusText(), DacCalibration::doneText);
    // The measured high output stays near 20 mA even with the injected errors.
    EXPECT_GT(w.state().DAC_HI_OUT, 19.0);

    // Step 6: the operator picks gain 64; the label follows; apply.
    ctl<QComboBox>(Combo_ref_set)->setCurrentIndex(0);
    ctl<QComboBox>(Combo_sp_pga)->setCurrentIndex(10);
    // Gain index 10 is 64, and 4000 mV / 64 = 62.50 mV.
    EXPECT_EQ(ctl<QLabel>(Label_input_mv)->text(), QStringLiteral("±62.50mV"));
    click(Command_set_ok);
    EXPECT_EQ(state(Command_set_ok), StepState::Done);
    EXPECT_TRUE(timer(timer::Timer_adc)->isEnabled());
    // Applying the settings is checked directly in the simulated chip's register, read at the
    // bench's current time.
    EXPECT_EQ(rig.bench.chip().registerValue(0xA4, rig.bench.nowMs()), 0xA9);

    // Step 7: the display timer ticks, the operator collects two points.
    const double pressures[] = {0.0, 1.0};
    for (int k = 0; k < 2; ++k) {
        rig.bench.sensor().setPressure(pressures[k]);
        // Waiting 250 ms before firing lets the display timer read the new pressure.
        wait(250);
        ASSERT_TRUE(timer(timer::Timer_adc)->fire());
        // Collecting copies the displayed count into row 0, column k, so it must match both the
        // live text and the state's PADC_NOW.
        click(element(Command_padc_cj(0), k));
        EXPECT_EQ(text(element(Text_temp(0), k)), text(Text_PADC));
        EXPECT_EQ(text(element(Text_temp(0), k)).toInt(), w.state().PADC_NOW);
    }
    EXPECT_GT(text(element(Text_temp(0), 1)).toInt(), text(element(Text_temp(0), 0)).toInt());
    EXPECT_EQ(text(Text_AMP), QStringLiteral("------"));
    // Only two point cells are enabled, because the point count starts at 2.
    EXPECT_FALSE(ctl(element(Command_padc_cj(0), 2))->isEnabled());

    // Release: the display stops, the ammeter comes back.
    click(Command_BS_JZ_END);
    EXPECT_FALSE(timer(timer::Timer_adc)->isEnabled());
    EXPECT_TRUE(timer(timer::Timer_amp)->isEnabled());
    // Release returns these steps to Face, while the chosen target stays Done.
    for (const QString &step : {Command_OWI_READ, Command_WR_ACT, Command_set_ok, Command_dac_jz})
        EXPECT_EQ(state(step), StepState::Face) << step.toStdString();
    EXPECT_EQ(state(Command_dianliu), StepState::Done);
    // The whole walk-through must raise no prompt.
    EXPECT_TRUE(rig.prompt.messages.isEmpty()) << rig.prompt.messages.join(u'|').toStdString();
}

TEST_F(WorkflowWindow, RangeFieldsCheckTheVoltageAndStoreTheCurrentOnLeaving)
{
    ASSERT_TRUE(w.startUp());
    click(Command_juedui_v);

    ctl<QLineEdit>(Text_bs_vjh)->setText(QStringLiteral("12"));
    // A high voltage of 12 is refused with a prompt, put back to 10, and the standard high value
    // follows it.
    EXPECT_EQ(rig.prompt.messages, QStringList{OutputTargetStep::rangeRefusedText});
    EXPECT_EQ(text(Text_bs_vjh), QStringLiteral("10"));
    EXPECT_EQ(text(element(Text_ds, 1)), QStringLiteral("10.000"));

    rig.bench.adapter().clearLog();
    auto *low = ctl<QLineEdit>(Text_bs_ajl);
    low->setText(QStringLiteral("3.8"));
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(low, &leave);
    // A Tab focus-out writes the low current once and then reformats the field to three places.
    EXPECT_EQ(rig.log(), QStringList{QStringLiteral("AJZL=3.8")});
    EXPECT_EQ(low->text(), QStringLiteral("3.800"));

    // The window losing focus to a box is no leaving of the field.
    rig.bench.adapter().clearLog();
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(low, &away);
    EXPECT_TRUE(rig.log().isEmpty());
}

TEST_F(WorkflowWindow, TheExcitationOptionEnablesItsOwnLists)
{
    ASSERT_TRUE(w.startUp());
    // Set as the saved record sets it, without a click.
    ctl<QAbstractButton>(Option_jl_v)->setChecked(true);
    EXPECT_TRUE(ctl(Combo_ref_set)->isEnabled());
    EXPECT_FALSE(ctl(Combo_IEXC1_set)->isEnabled());
    EXPECT_FALSE(ctl(Label_Combo_IEXC2_set)->isEnabled());

    click(Option_jl_a);
    EXPECT_TRUE(ctl(Combo_IEXC1_set)->isEnabled());
    EXPECT_TRUE(ctl(Label_Combo_IEXC2_set)->isEnabled());
    EXPECT_FALSE(ctl(Combo_ref_set)->isEnabled());
}

TEST_F(WorkflowWindow, OnlyOneTemperatureRowCanBeSelected)
{
    ASSERT_TRUE(w.startUp());
    ctl<QComboBox>(Combo_jz_temnum)->setCurrentIndex(1);
    // Picking a second temperature row prompts exactly once and falls back to the first row.
    EXPECT_EQ(rig.prompt.messages.count(QStringLiteral("目前版本不支持，请期待后续版本软件.")), 1);
    EXPECT_EQ(ctl<QComboBox>(Combo_jz_temnum)->currentIndex(), 0);
}

class Rx9kwWindow : public WorkflowWindow {
protected:
    Rx9kwWindow() : WorkflowWindow(ProgramProfile::rx9kw()) {}
};

TEST_F(Rx9kwWindow, StartUpReselectsTheSavedOutputType)
{
    // Saved record value 1 is the current loop, and on rx9kw that sends AVS_MA0 during start-up.
    rig.app().workflow().setSavedOutputType([] { return std::optional<int>(1); });
    ASSERT_TRUE(w.startUp());
    EXPECT_TRUE(rig.log().contains(QStringLiteral("AVS_MA0")));
    EXPECT_EQ(state(Command_dianliu), StepState::Done);
}

TEST_F(Rx9kwWindow, WithoutASavedRecordNothingIsReselected)
{
    ASSERT_TRUE(w.startUp());
    // Without a saved value, start-up sends no AVS_ command and the target step stays Face.
    EXPECT_FALSE(rig.log().filter(QStringLiteral("AVS_")).size() > 0);
    EXPECT_EQ(state(Command_dianliu), StepState::Face);
}

} // namespace
