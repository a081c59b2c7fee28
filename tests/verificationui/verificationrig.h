/*
 * Drives the program on the simulated bench through its main window up to step 8, then opens and
 * operates its verification window. calibrate runs steps 2 to 7 and the compute-and-write, while
 * activate runs only steps 2 and 3. Either one must come before open, which clicks the verify
 * button and points the export folder at a temporary directory. The v-prefixed helpers and series
 * look up widgets in the open verification window and record a test failure for a name that is
 * missing. Mode bundles one range's button, low and high fields, and values.
 */
#pragma once

// The program on the simulated bench, calibrated through its main window,
// and its verification window opened by the step-8 button.

#include "coefficients/operations/coefficientsteps.h"
#include "link/commands.h"
#include "programrig.h"
#include "shell/guardedtimer.h"
#include "sim/simchip.h"
#include "verification/ui/errorchart.h"
#include "verification/ui/verificationwindow.h"
#include "view/controlnames.h"

#include <QLineSeries>
#include <QTemporaryDir>

#include <array>

namespace rx::verificationuitest {

namespace vf = verification::ui::control;

// Mode holds references to the control-name strings, so those strings must outlive it.
struct Mode {
    const char *name;
    const QString &button;
    const QString &lowField;
    const QString &highField;
    double low;
    double high;
};

inline const Mode kCurrent{"Current", control::Command_dianliu, control::Text_bs_ajl, control::Text_bs_ajh, 4.0, 20.0};
inline const Mode kFiveVoltAbsolute{
    "FiveVoltAbsolute", control::Command_juedui_v, control::Text_bs_vjl, control::Text_bs_vjh, 1.0, 4.0};

// Where the step-7 points are meant to be (equal spacing of four points).
inline constexpr std::array<double, 4> kTablePressures{0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};

// The constructor calls rig.app() so the application exists before any step is driven.
struct VerificationRig {
    VerificationRig() { rig.app(); }

    shell::frmTest &window() { return rig.window(); }
    // Precision 17 with 'g' round-trips a double, so 1.0 / 3.0 reaches the bench as
    // 0.33333333333333331 and not as a rounded value.
    QString pressureCommand(double fraction) { return QStringLiteral("pressure %1").arg(fraction, 0, 'g', 17); }

    // Steps 2 to 7 through the main window, the readings collected with the
    // bench at `applied` (the table says kTablePressures), then step 8: compute
    // and write.
    void calibrate(const Mode &m, const std::array<double, 4> &applied = kTablePressures)
    {
        // ASSERT in a void member only returns from this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test.
        ASSERT_TRUE(window().startUp()) << rig.messages().toStdString();
        rig.type(m.lowField, QString::number(m.low));
        rig.type(m.highField, QString::number(m.high));
        rig.click(m.button);
        ASSERT_EQ(rig.state(m.button), shell::StepState::Done);
        rig.select(control::Combo_jz_ylnum, 2);
        rig.click(control::Command_WR_ACT);
        ASSERT_EQ(rig.state(control::Command_WR_ACT), shell::StepState::Done) << rig.messages().toStdString();
        rig.click(control::Command_dac_jz);
        ASSERT_EQ(rig.state(control::Command_dac_jz), shell::StepState::Done) << rig.messages().toStdString();
        rig.ctl<QAbstractButton>(control::Option_jl_v)->click();
        rig.select(control::Combo_ref_set, 0);
        rig.select(control::Combo_sp_pga, 10);
        rig.click(control::Command_set_ok);
        ASSERT_EQ(rig.state(control::Command_set_ok), shell::StepState::Done) << rig.messages().toStdString();
        rig.type(control::element(control::Text_tem_sj, 0), QStringLiteral("25"));
        rig.click(control::element(control::Command_temp_cj, 0));
        auto *display = rig.ctl<shell::GuardedTimer>(timer::Timer_adc);
        // For each of the four table points the bench is set, 300 ms are allowed for settling, the
        // ADC display timer is fired so the shown reading is fresh, and only then is that point's
        // collect button clicked.
        for (int k = 0; k < 4; ++k) {
            rig.bench.control(pressureCommand(applied[static_cast<std::size_t>(k)]));
            rig.wait(300);
            ASSERT_TRUE(display->fire());
            rig.click(control::element(control::Command_padc_cj(0), k));
        }
        // The prompt messages are cleared so a failing compute reports only its own messages.
        rig.prompt.messages.clear();
        rig.click(control::Command_XUJS);
        ASSERT_EQ(window().statusText(), coefficients::text::calibrationDone) << rig.messages().toStdString();
        // The operator goes straight on to the verification: its window powers
        // the board up on the burned coefficients.
    }

    // Step 2 and 3 only: a board verified as found.
    void activate(const Mode &m)
    {
        ASSERT_TRUE(window().startUp()) << rig.messages().toStdString();
        rig.type(m.lowField, QString::number(m.low));
        rig.type(m.highField, QString::number(m.high));
        rig.click(m.button);
        rig.click(control::Command_WR_ACT);
        ASSERT_EQ(rig.state(control::Command_WR_ACT), shell::StepState::Done) << rig.messages().toStdString();
    }

    verification::ui::VerificationWindow &open()
    {
        // After the step-8 click the application owns the verification window. Its export folder
        // is set to exports, so the PDFs and CSVs land in a temporary directory that the test can
        // list.
        rig.click(control::Command_verify);
        auto *w = rig.app().verificationWindow();
        EXPECT_NE(w, nullptr);
        w->control<QLineEdit>(vf::Text_vf_folder)->setText(exports.path());
        return *w;
    }
    // verify() dereferences the window without a check, so open must have been called first.
    verification::ui::VerificationWindow &verify() { return *rig.app().verificationWindow(); }
    template <class T = QWidget> T *vctl(const QString &name)
    {
        T *c = verify().control<T>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    void vclick(const QString &name) { vctl<QAbstractButton>(name)->click(); }
    QString vtext(const QString &name) { return vctl<QLineEdit>(name)->text(); }
    shell::StepState vstate(const QString &name) { return shell::stepState(vctl(name)); }

    // The bench at `fraction` of the range, then "采集本点".
    void takeAt(double fraction)
    {
        rig.bench.control(pressureCommand(fraction));
        vclick(vf::Command_vf_take);
    }
    QLineSeries *series(const QString &name)
    {
        for (QAbstractSeries *s : verify().chart()->chart()->series()) {
            if (s->objectName() == name)
                return qobject_cast<QLineSeries *>(s);
        }
        ADD_FAILURE() << "no series " << name.toStdString();
        return nullptr;
    }
    // Reads the four EEPROM bytes at 0xD1 to 0xD4 as two uppercase hex digits each, giving eight
    // characters. For example, bytes 0x0A, 0x1B, 0x2C and 0x3D give "0A1B2C3D".
    QString chipIdInEeprom()
    {
        QString id;
        for (int a = 0xD1; a <= 0xD4; ++a)
            id +=
                QStringLiteral("%1").arg(rig.bench.chip().eepromValue(a, rig.now()), 2, 16, QLatin1Char('0')).toUpper();
        return id;
    }

    testsupport::ProgramRig rig;
    // Temporary directory that receives the exported files; it is removed when the rig is
    // destroyed.
    QTemporaryDir exports;
};

} // namespace rx::verificationuitest
