#pragma once

// The program on the simulated bench. Records are kept in memory unless the
// test asks for the database.

#include "coefficients/ui/coefficientcontroller.h"
#include "programrig.h"
#include "sim/simchip.h"
#include "view/controlnames.h"

namespace rx::coefficientuitest {

using testsupport::Records;

// The program on the simulated bench, with the chip and the records at hand.
struct CalibrationWindow {
    explicit CalibrationWindow(Records kept = Records::InMemory,
                               const ProgramProfile &profile = ProgramProfile::rx40m())
        : rig(profile, kept)
    {
        rig.app();
    }

    // A second start of the program in the same folder.
    void rebuild(Records kept) { rig.rebuild(kept); }

    shell::frmTest &window() { return rig.window(); }
    template <class T = QWidget> T *ctl(const QString &name) { return rig.ctl<T>(name); }
    void click(const QString &name) { rig.click(name); }
    QString text(const QString &name) { return rig.text(name); }
    void type(const QString &name, const QString &text) { rig.type(name, text); }
    void select(const QString &name, int index) { rig.select(name, index); }
    int selection(const QString &name) { return rig.selection(name); }
    shell::StepState state(const QString &button) { return rig.state(button); }
    void wait(int ms) { rig.wait(ms); }
    qint64 now() { return rig.now(); }
    sim::SimChip &chip() { return rig.bench.chip(); }
    QString messages() { return rig.messages(); }
    coefficients::ui::CoefficientController &coefficients() { return rig.app().coefficients(); }

    testsupport::ProgramRig rig;
    records::MemoryRecordRepository &memory = rig.memory;
};

} // namespace rx::coefficientuitest
