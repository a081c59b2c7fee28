#pragma once

#include "common/clock.h"
#include "common/programprofile.h"
#include "common/prompt.h"
#include "link/adapterconnector.h"
#include "link/adapterlink.h"
#include "shell/shellservices.h"
#include "shell/statusrelay.h"
#include "sim/simbench.h"
#include "sim/simserialdevice.h"

#include <QStringList>
#include <QTemporaryDir>

namespace rx::testsupport {

// The services a program's window gets, on the simulated bench: the adapter
// behind an in-process serial line on port `servedPort`, virtual time,
// recorded messages, a scratch program folder and the shipped skins.
struct BenchServices {
    static constexpr int adapterPort = 3;

    explicit BenchServices(const ProgramProfile &profile = ProgramProfile::rx40m(), int servedPort = adapterPort,
                           std::uint32_t seed = 1);

    shell::ShellServices services();
    VirtualClock &clock() { return *bench.virtualClock(); }
    qint64 now() const { return bench.nowMs(); }
    QStringList log() const { return const_cast<sim::SimBench &>(bench).adapter().commandLog(); }
    void forgetSent() { bench.adapter().clearLog(); }

    ProgramProfile profile;
    sim::SimBench bench;
    sim::SimPortProvider ports;
    shell::StatusRelay status;
    RecordingPrompt prompt;
    AdapterLink link;
    AdapterConnector connector;
    QTemporaryDir folder;
};

} // namespace rx::testsupport
