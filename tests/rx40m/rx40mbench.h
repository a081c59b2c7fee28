#pragma once

#include "benchrecord.h"
#include "benchservices.h"
#include "board/boardaccess.h"
#include "chip/owiaccess.h"
#include "chip/ramimage.h"
#include "qstringprint.h"
#include "recordingview.h"
#include "rx40m/rx40mcontrols.h"
#include "rx40m/rx40moperations.h"
#include "sim/simrx40m.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace rx::rx40m::test {

// The board window's operations without the window: a recording view of
// the RX-40M window's controls, the program's link to the simulated bench
// with an RX-40M board on the socket, virtual time.
struct Rx40mBench : testsupport::BenchServices, testsupport::BenchRecord {
    Rx40mBench() : BenchServices(ProgramProfile::rx40m()), BenchRecord(bench.adapter(), clock())
    {
        auto firmware = std::make_unique<sim::SimRx40m>(bench.sensor(), 7);
        board = firmware.get();
        board->setNoiseCounts(0.0);
        bench.useBoard(std::move(firmware));
        link.setPortNumber(adapterPort);
        EXPECT_TRUE(link.openPort());
        ops.load();
        clearRecord();
    }

    void clearRecord()
    {
        sent.clear();
        view.statuses.clear();
        view.events.clear();
        view.progress.clear();
    }
    QString item(int address) const { return view.text(control::item(address)); }
    void setItem(int address, const QString &text) { ops.table().set(address, text); }
    // A completed read all: the data read state and the table as the board has it.
    void readAll()
    {
        ASSERT_TRUE(ops.transfer().Command_rx9k_rd_Click()) << view.statusText().toStdString();
        clearRecord();
    }
    // Puts a value into the board's saved data, as an earlier calibration left it.
    void store(int address, const QString &value, const QString &type)
    {
        access.RX40_ACT();
        ASSERT_EQ(access.RX9K_DAT_WR(address, value, type), QStringLiteral("OK"));
        ASSERT_TRUE(access.RX_9K_CMD(51));
        access.RX_9K_CMD(93);
        clearRecord();
    }
    // The board's data as it comes back after a power cycle (what was saved).
    int savedS16(int address)
    {
        bench.answer(QStringLiteral("POWER_OFF!"));
        bench.answer(QStringLiteral("AVS_MA1"));
        return board->s16At(address);
    }

    sim::SimRx40m *board = nullptr;
    chip::RamImage image{profile};
    chip::OwiAccess owi{link, image};
    board::BoardAccess access{owi};
    double slope = 0.0, offset = 0.0, highReading = 0.0;
    testsupport::RecordingView view{control::catalogue()};
    int adapterSearches = 0;
    Rx40mOperations ops{BoardSession{view, access, link, pauses, SharedDacNumbers{slope, offset, highReading},
                                     [this] { ++adapterSearches; }, 40, &DataTable::itemName}};
};

} // namespace rx::rx40m::test
