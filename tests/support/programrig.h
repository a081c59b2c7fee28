#pragma once

#include "app/programwindow.h"
#include "benchservices.h"
#include "qstringprint.h"
#include "records/recordrepository.h"
#include "shell/frmtest.h"
#include "shell/stepstate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace rx::testsupport {

// Where a rig's program keeps its calibration records.
enum class Records { InMemory, Database };

// The program as it ships, built by the composition root, on the simulated
// bench. The window stays hidden; tests drive its controls by name.
struct ProgramRig : BenchServices {
    explicit ProgramRig(const ProgramProfile &profile = ProgramProfile::rx40m(), Records kept = Records::InMemory,
                        int servedPort = adapterPort, std::uint32_t seed = 1);
    ~ProgramRig();

    // The program is built at first use, so a test can prepare the program
    // folder first. makeWindow() starts it again in the same folder.
    app::ProgramWindow &app();
    shell::frmTest &window() { return app().window(); }
    shell::frmTest &makeWindow();
    void rebuild(Records kept);
    // The program ends (its window and pages go).
    void closeProgram() { program.reset(); }
    // Start-up as the program runs it; false when the program would end.
    bool startUp() { return window().startUp(); }

    // A control by name; a missing one fails the test.
    template <class T = QWidget> T *ctl(const QString &name)
    {
        T *c = window().control<T>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    void click(const QString &name) { ctl<QAbstractButton>(name)->click(); }
    QString text(const QString &name) { return ctl<QLineEdit>(name)->text(); }
    void type(const QString &name, const QString &value) { ctl<QLineEdit>(name)->setText(value); }
    void select(const QString &name, int index) { ctl<QComboBox>(name)->setCurrentIndex(index); }
    int selection(const QString &name) { return ctl<QComboBox>(name)->currentIndex(); }
    shell::StepState state(const QString &button) { return shell::stepState(ctl(button)); }
    void wait(int ms) { clock().sleepMs(ms); }
    QString messages() const { return prompt.messages.join(u'|'); }

    records::MemoryRecordRepository memory;
    std::unique_ptr<app::ProgramWindow> program;

private:
    Records kept_;
};

} // namespace rx::testsupport
