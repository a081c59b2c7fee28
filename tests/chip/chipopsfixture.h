#pragma once

#include "chip/owiaccess.h"
#include "chip/ramimage.h"
#include "common/programprofile.h"
#include "common/prompt.h"
#include "common/statussink.h"
#include "faultysocket.h"
#include "link/adapterlink.h"
#include "recordingview.h"
#include "sim/simbench.h"
#include "sim/simserialdevice.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace rx::chip::testing {

using RecordingView = testsupport::RecordingView;

// The program's link and register image against a simulated bench on
// virtual time. The chip sits behind a FaultySocket that passes everything
// until a test spoils something.
class ChipOpsBench : public ::testing::Test {
protected:
    ChipOpsBench()
        : profile_(ProgramProfile::rx40m()), ports_(bench.adapter(), *bench.virtualClock(), 3),
          link(profile_, ports_, bench.clock(), status_), image(profile_), owi(link, image)
    {
        auto socket = std::make_unique<testsupport::FaultySocket>(bench.chip());
        flaky = socket.get();
        bench.useBoard(std::move(socket));
        link.setPortNumber(3);
    }

    // Current-loop power and the chip in command mode, as step 3 leaves it.
    void powerAndActivate()
    {
        ASSERT_EQ(link.Comm_Send(QStringLiteral("AVS_MA1"), 800), QStringLiteral("OK"));
        ASSERT_EQ(link.Comm_Send(QStringLiteral("SEND_ACT!"), 500), QStringLiteral("OK"));
        bench.adapter().clearLog();
    }
    void powerCycle()
    {
        link.Comm_Send(QStringLiteral("POWER_OFF!"), 500);
        bench.virtualClock()->sleepMs(100);
        powerAndActivate();
    }

    sim::SimChip &chip() { return bench.chip(); }
    qint64 now() { return bench.nowMs(); }
    const QStringList &sent() { return bench.adapter().commandLog(); }

    sim::SimBench bench{11};
    ProgramProfile profile_;
    sim::SimPortProvider ports_;
    NullStatusSink status_;
    AdapterLink link;
    RamImage image;
    OwiAccess owi;
    RecordingView view;
    RecordingPrompt prompt;
    testsupport::FaultySocket *flaky = nullptr;
};

} // namespace rx::chip::testing
