#pragma once

// The main window as the programs build it (meter page, chip pages, workflow
// and coefficient controllers) on the simulated bench: the adapter behind an
// in-process serial line, virtual time, recorded messages, a scratch program
// folder. Records are kept in memory unless the test asks for the database.

#include "chip/ui/chippage.h"
#include "coefficients/ui/coefficientcontroller.h"
#include "meters/ui/meterpage.h"
#include "records/recordrepository.h"
#include "shell/guardedtimer.h"
#include "shell/shellrig.h"
#include "shell/stepstate.h"
#include "workflow/ui/workflowcontroller.h"
#include "workflow/workflowcontrols.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace rx::coefficientuitest {

enum class Records { InMemory, Database };

struct CalibrationWindow {
    explicit CalibrationWindow(Records kept = Records::InMemory,
                               const ProgramProfile &profile = ProgramProfile::rx40m())
        : rig(profile)
    {
        build(kept);
    }
    ~CalibrationWindow() { tearDown(); }

    // A second start of the program in the same folder.
    void rebuild(Records kept)
    {
        tearDown();
        build(kept);
    }

    shell::frmTest &window() { return *rig.window; }
    template <class T = QWidget>
    T *ctl(const QString &name)
    {
        T *c = window().control<T>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    void click(const QString &name) { ctl<QAbstractButton>(name)->click(); }
    QString text(const QString &name) { return ctl<QLineEdit>(name)->text(); }
    void type(const QString &name, const QString &text) { ctl<QLineEdit>(name)->setText(text); }
    void select(const QString &name, int index) { ctl<QComboBox>(name)->setCurrentIndex(index); }
    int selection(const QString &name) { return ctl<QComboBox>(name)->currentIndex(); }
    shell::StepState state(const QString &button) { return shell::stepState(ctl(button)); }
    void wait(int ms) { rig.clock().sleepMs(ms); }
    qint64 now() { return rig.bench.nowMs(); }
    sim::SimChip &chip() { return rig.bench.chip(); }
    QString messages() { return rig.prompt.messages.join(u'|'); }

    shelltest::ShellRig rig;
    records::MemoryRecordRepository memory;
    std::unique_ptr<meters::MeterPage> meters;
    std::unique_ptr<chip::ui::ChipPage> chipPage;
    std::unique_ptr<workflow::WorkflowController> workflow;
    std::unique_ptr<coefficients::ui::CoefficientController> coefficients;

private:
    void build(Records kept)
    {
        rig.makeWindow();
        meters = std::make_unique<meters::MeterPage>(window());
        chipPage = std::make_unique<chip::ui::ChipPage>(window());
        workflow = std::make_unique<workflow::WorkflowController>(window());
        coefficients = kept == Records::InMemory
                           ? std::make_unique<coefficients::ui::CoefficientController>(window(), *chipPage,
                                                                                      *workflow, memory)
                           : std::make_unique<coefficients::ui::CoefficientController>(window(), *chipPage,
                                                                                      *workflow);
    }
    void tearDown()
    {
        coefficients.reset();
        workflow.reset();
        chipPage.reset();
        meters.reset();
        rig.window.reset();
    }
};

} // namespace rx::coefficientuitest
