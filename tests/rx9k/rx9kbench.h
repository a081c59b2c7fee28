/*
 * Bench fixture that runs the RX-9K operations against a simulated RX-9K board with no window: a
 * recording view stands in for the controls, and the commands and pauses reaching the adapter are
 * recorded for tests to compare. Members are built in declaration order, so the RAM image, OWI
 * access, board access and view all exist before the operations object that holds references to
 * them. The constructor ends by clearing the record, so a test sees only its own traffic.
 */
#pragma once

#include "benchrecord.h"
#include "benchservices.h"
#include "board/boardaccess.h"
#include "chip/owiaccess.h"
#include "chip/ramimage.h"
#include "qstringprint.h"
#include "recordingview.h"
#include "rx9k/rx9kcontrols.h"
#include "rx9k/rx9koperations.h"
#include "sim/simrx9k.h"

#include <gtest/gtest.h>

#include <memory>

namespace rx::rx9k::test {

// The RX-9K window's operations without the window: a recording view of its
// controls, program RX-9KW's link to the simulated bench with an RX-9K board
// on the socket, virtual time.
struct Rx9kBench : testsupport::BenchServices, testsupport::BenchRecord {
    Rx9kBench() : BenchServices(ProgramProfile::rx9kw()), BenchRecord(bench.adapter(), clock())
    {
        // Seed 7 and zero noise counts fix the simulated board's readings, so the exact values
        // compared in the tests don't drift.
        auto firmware = std::make_unique<sim::SimRx9k>(bench.sensor(), 7);
        board = firmware.get();
        board->setNoiseCounts(0.0);
        bench.useBoard(std::move(firmware));
        link.setPortNumber(adapterPort);
        EXPECT_TRUE(link.openPort());
        // The bench must answer AVS_MA0 with OK before the operations load, otherwise the fixture
        // already reports a failure.
        EXPECT_EQ(link.Comm_Send(QStringLiteral("AVS_MA0"), 400), QStringLiteral("OK"));
        ops.load();
        clearRecord();
    }

    void clearRecord()
    {
        sent.clear();
        view.statuses.clear();
        view.progress.clear();
    }
    QString item(int index) const { return view.text(control::item(index)); }
    void setItem(int index, const QString &text) { ops.table().set(index, text); }
    // An ASSERT in this void helper returns only from the helper, so a failed read all is reported
    // but the calling test runs on.
    void readAll()
    {
        ASSERT_TRUE(ops.transfer().Command_rx9k_rd_Click()) << view.statusText().toStdString();
        clearRecord();
    }
    // Writes one value the way the operations do, command 170, the data write, the save command 51
    // and command 93, then drops that traffic from the record so tests compare only their own
    // commands.
    void store(int address, const QString &value, const QString &type)
    {
        access.RX_9K_CMD(170);
        ASSERT_EQ(access.RX9K_DAT_WR(address, value, type), QStringLiteral("OK"));
        ASSERT_TRUE(access.RX_9K_CMD(51));
        access.RX_9K_CMD(93);
        clearRecord();
    }
    // The board after a power cycle: what was saved.
    void powerCycle()
    {
        bench.answer(QStringLiteral("POWER_OFF!"));
        bench.answer(QStringLiteral("AVS_MA0"));
    }

    sim::SimRx9k *board = nullptr;
    chip::RamImage image{profile};
    chip::OwiAccess owi{link, image};
    board::BoardAccess access{owi};
    double slope = 0.0, offset = 0.0, highReading = 0.0;
    testsupport::RecordingView view{control::catalogue()};
    Rx9kOperations ops{BoardSession{
        view, access, link, pauses, SharedDacNumbers{slope, offset, highReading}, {}, 0, &Rx9kTable::nameAtAddress}};
};

} // namespace rx::rx9k::test
