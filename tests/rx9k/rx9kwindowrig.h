#pragma once

#include "board/ui/boardwindowentry.h"
#include "programrig.h"
#include "rx9k/rx9kcontrols.h"
#include "rx9k/ui/rx9kwindow.h"
#include "shell/guardedtimer.h"
#include "sim/simrx9k.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace rx::rx9k::test {

// Program RX-9KW as it ships, connected at start-up, with an RX-9K board on
// the simulated socket; "RX-9KL" on the main window has opened the board window.
struct Rx9kWindowRig {
    explicit Rx9kWindowRig(std::uint32_t boardSeed = 9)
    {
        auto firmware = std::make_unique<sim::SimRx9k>(rig.bench.sensor(), boardSeed);
        board = firmware.get();
        board->setNoiseCounts(0.0);
        rig.bench.useBoard(std::move(firmware));
        EXPECT_TRUE(rig.startUp());
        rig.click(QStringLiteral("Command_RX9K"));
        window = qobject_cast<ui::Rx9kWindow *>(rig.app().boardEntry().boardWindow());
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
    QString item(int index) { return text(control::item(index)); }
    void type(int index, const QString &value) { ctl<QLineEdit>(control::item(index))->setText(value); }
    void choose(const QString &list, int index)
    {
        auto *box = ctl<QComboBox>(list);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void tick(const QString &timer)
    {
        auto *t = ctl<shell::GuardedTimer>(timer);
        rig.wait(t->interval());
        ASSERT_TRUE(t->fire());
    }
    shell::StepState state(const QString &button) { return shell::stepState(ctl(button)); }
    QString status() { return window->statusText(); }

    testsupport::ProgramRig rig{ProgramProfile::rx9kw()};
    sim::SimRx9k *board = nullptr;
    ui::Rx9kWindow *window = nullptr;
};

} // namespace rx::rx9k::test
