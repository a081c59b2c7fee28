#pragma once

// The main window with its board test panel and board window entry, on a
// bench whose socket holds the program's simulated board (RX-40M or RX-9K),
// connected to the adapter and with the board powered in current-loop mode.

#include "board/ui/boardtestpanel.h"
#include "board/ui/boardwindowentry.h"
#include "programrig.h"
#include "sim/simrx40m.h"
#include "sim/simrx9k.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace rx::board::test {

struct BoardPanelRig {
    explicit BoardPanelRig(const ProgramProfile &profile) : rig(profile)
    {
        if (profile.hasRx40Procedures) {
            auto board = std::make_unique<sim::SimRx40m>(rig.bench.sensor(), 9);
            firmware = board.get();
            rig.bench.useBoard(std::move(board));
        } else {
            auto board = std::make_unique<sim::SimRx9k>(rig.bench.sensor(), 9);
            firmware = board.get();
            rig.bench.useBoard(std::move(board));
        }
        firmware->setNoiseCounts(0.0);
    }

    // Start-up connects to the adapter; then the board gets its supply.
    void startConnected()
    {
        ASSERT_TRUE(window().startUp());
        ASSERT_EQ(rig.link.Comm_Send(rig.profile.currentLoopCommand, 400), QStringLiteral("OK"));
        forgetSent();
    }

    // The program's own activation: "激活" wakes only an RX-9K board.
    void activate()
    {
        ASSERT_TRUE(panel.board().activateBoard());
        forgetSent();
    }

    shell::frmTest &window() { return rig.window(); }
    QLineEdit *text(const char *name) { return window().control<QLineEdit>(QString::fromLatin1(name)); }
    QPushButton *button(const char *name) { return window().control<QPushButton>(QString::fromLatin1(name)); }
    void click(const char *name) { button(name)->click(); }
    void setText(const char *name, const char *value) { text(name)->setText(QString::fromUtf8(value)); }

    QStringList sent() const { return rig.log(); }
    void forgetSent() { rig.bench.adapter().clearLog(); }
    double output() { return rig.bench.adapter().trueOutput(rig.bench.nowMs()); }
    bool isRx40m() const { return rig.profile.hasRx40Procedures; }

    testsupport::ProgramRig rig;
    sim::SimBoardFirmware *firmware = nullptr;
    shell::frmTest &w = rig.window();
    BoardTestPanel &panel = rig.app().boardTests();
    BoardWindowEntry &entry = rig.app().boardEntry();
};

} // namespace rx::board::test
