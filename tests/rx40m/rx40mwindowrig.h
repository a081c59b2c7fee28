#pragma once

#include "board/ui/boardwindowentry.h"
#include "programrig.h"
#include "rx40m/rx40mcontrols.h"
#include "rx40m/ui/rx40mwindow.h"
#include "shell/guardedtimer.h"
#include "sim/simrx40m.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace rx::rx40m::test {

// Program RX-40M as it ships, connected at start-up, with an RX-40M board on
// the simulated socket; "RX-40M" on the main window has opened the board window.
struct Rx40mWindowRig {
    explicit Rx40mWindowRig(std::uint32_t boardSeed = 9)
    {
        auto firmware = std::make_unique<sim::SimRx40m>(rig.bench.sensor(), boardSeed);
        board = firmware.get();
        board->setNoiseCounts(0.0);
        rig.bench.useBoard(std::move(firmware));
        EXPECT_TRUE(rig.startUp());
        rig.click(QStringLiteral("Command_RX9K"));
        window = qobject_cast<ui::Rx40mWindow *>(rig.app().boardEntry().boardWindow());
        EXPECT_NE(window, nullptr);
    }

    template <class T = QWidget> T *ctl(const QString &name)
    {
        T *c = window->control<T>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    void click(const QString &name) { ctl<QAbstractButton>(name)->click(); }
    QString text(const QString &name) { return ctl<QLineEdit>(name)->text(); }
    QString item(int address) { return text(control::item(address)); }
    void type(int address, const QString &value) { ctl<QLineEdit>(control::item(address))->setText(value); }
    // The operator picks entry `index` of a list.
    void choose(const QString &list, int index)
    {
        auto *box = ctl<QComboBox>(list);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // One tick of a window timer after its interval has passed.
    void tick(const QString &timer)
    {
        auto *t = ctl<shell::GuardedTimer>(timer);
        rig.wait(t->interval());
        ASSERT_TRUE(t->fire());
    }
    shell::StepState state(const QString &button) { return shell::stepState(ctl(button)); }
    QString status() { return window->statusText(); }

    testsupport::ProgramRig rig{ProgramProfile::rx40m()};
    sim::SimRx40m *board = nullptr;
    ui::Rx40mWindow *window = nullptr;
};

} // namespace rx::rx40m::test
