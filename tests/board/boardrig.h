/*
 * Builds one program's whole stack over a simulated bench: AdapterLink, RamImage, OwiAccess and
 * BoardAccess. The bench's socket holds the board the profile calls for, and the constructor opens
 * the link's port. Tests call power or powerAndActivate before any board command. They call
 * forgetSent to clear the adapter's command log, so that sent() then holds only the commands that
 * follow.
 */
#pragma once

#include "board/boardaccess.h"
#include "chip/owiaccess.h"
#include "chip/ramimage.h"
#include "common/programprofile.h"
#include "common/statussink.h"
#include "link/adapterlink.h"
#include "qstringprint.h"
#include "sim/simbench.h"
#include "sim/simrx40m.h"
#include "sim/simrx9k.h"
#include "sim/simserialdevice.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace rx::board::test {

// One program talking to its own simulated board through the whole link, on
// the bench's virtual clock.
struct BoardRig {
    static constexpr int port = 4;

    // Members are built in declaration order, so profile, bench and ports exist before the link,
    // image, owi and board that take them.
    ProgramProfile profile;
    sim::SimBench bench{5};
    // Points into the board that the bench owns after useBoard; the rig never deletes it.
    sim::SimBoardFirmware *firmware = nullptr;
    sim::SimPortProvider ports{bench.adapter(), *bench.virtualClock(), port};
    NullStatusSink status;
    AdapterLink link{profile, ports, bench.clock(), status};
    chip::RamImage image{profile};
    chip::OwiAccess owi{link, image};
    BoardAccess board{owi};

    explicit BoardRig(const ProgramProfile &p) : profile(p)
    {
        if (profile.hasRx40Procedures) {
            auto rx40 = std::make_unique<sim::SimRx40m>(bench.sensor(), 9);
            firmware = rx40.get();
            bench.useBoard(std::move(rx40));
        } else {
            auto rx9k = std::make_unique<sim::SimRx9k>(bench.sensor(), 9);
            firmware = rx9k.get();
            bench.useBoard(std::move(rx9k));
        }
        firmware->setNoiseCounts(0.0);
        // Uses the same port number, 4, that the provider was built with.
        link.setPortNumber(port);
        EXPECT_TRUE(link.openPort());
    }

    // Current-loop power, as the board window's entry selects it.
    void power() { ASSERT_EQ(link.Comm_Send(profile.currentLoopCommand, 400), QStringLiteral("OK")); }
    void powerAndActivate()
    {
        power();
        ASSERT_TRUE(board.activateBoard());
    }
    const QStringList &sent() { return bench.adapter().commandLog(); }
    // Empty when nothing has been sent since the log was last cleared.
    QString lastSent() { return sent().isEmpty() ? QString() : sent().last(); }
    void forgetSent() { bench.adapter().clearLog(); }
    double output() { return bench.adapter().trueOutput(bench.nowMs()); }
};

inline const ProgramProfile &programById(const char *id)
{
    return *ProgramProfile::byId(QString::fromLatin1(id));
}

} // namespace rx::board::test
