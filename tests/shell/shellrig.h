#pragma once

// A main window on the simulated bench: the adapter behind an in-process
// serial line on port 3, virtual time, recorded messages, a scratch program
// folder and the shipped skins.

#include "common/clock.h"
#include "common/programprofile.h"
#include "common/prompt.h"
#include "link/adapterconnector.h"
#include "link/adapterlink.h"
#include "shell/desktopfont.h"
#include "shell/frmtest.h"
#include "shell/shellservices.h"
#include "shell/statusrelay.h"
#include "sim/simbench.h"
#include "sim/simserialdevice.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace rx::shelltest {

inline void ensureApplication()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "shell_test";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    shell::applyDesktopFont();
}

struct ShellRig {
    static constexpr int adapterPort = 3;

    explicit ShellRig(const ProgramProfile &p = ProgramProfile::rx40m(), int servedPort = adapterPort)
        : profile(p), ports(bench.adapter(), *bench.virtualClock(), servedPort)
    {
        ensureApplication();
    }

    shell::ShellServices services()
    {
        return shell::ShellServices{profile, link, connector, ports, clock(), prompt, status,
                                    folder.path(), QStringLiteral(RX_SKIN_SOURCE_DIR)};
    }

    // The window, built and ready for start-up; hidden unless shown.
    shell::frmTest &makeWindow()
    {
        window = std::make_unique<shell::frmTest>(services());
        window->setShowOnStartUp(false);
        return *window;
    }

    VirtualClock &clock() { return *bench.virtualClock(); }
    QStringList log() const { return const_cast<sim::SimBench &>(bench).adapter().commandLog(); }

    ProgramProfile profile;
    sim::SimBench bench;
    sim::SimPortProvider ports;
    shell::StatusRelay status;
    RecordingPrompt prompt;
    AdapterLink link{profile, ports, clock(), status};
    AdapterConnector connector{link, ports, status};
    QTemporaryDir folder;
    std::unique_ptr<shell::frmTest> window;
};

} // namespace rx::shelltest
