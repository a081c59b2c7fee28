/*
 * Assembles the main window, meter page and workflow controller over a simulated bench for UI
 * tests, with the adapter's command log at hand. Members are built in declaration order: the
 * profile and bench come first, then the port provider on port 3 over the bench's adapter and
 * virtual clock, then the status relay, prompt, link, connector and temporary folder. The
 * constructor body then creates the window from a ShellServices bundle referring to those members,
 * and builds the meter page and controller on that window. Teardown removes controller, meter page
 * and window before any of the members they were given.
 */
#pragma once

// The main window with the meter page and the workflow controller on the
// simulated bench: the adapter behind an in-process serial line on port 3,
// virtual time, recorded messages and a scratch program folder.

#include "common/programprofile.h"
#include "common/prompt.h"
#include "link/adapterconnector.h"
#include "link/adapterlink.h"
#include "meters/ui/meterpage.h"
#include "shell/frmtest.h"
#include "shell/shellservices.h"
#include "shell/statusrelay.h"
#include "sim/simbench.h"
#include "sim/simserialdevice.h"
#include "workflow/ui/workflowcontroller.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace rx::workflow::testing {

inline void ensureApplication()
{
    // A QApplication must exist before any widget, and only one may exist, so a rig made after
    // another reuses it.
    if (QApplication::instance())
        return;
    // Kept static because QApplication holds a reference to argc and uses argv after this function
    // returns.
    static int argc = 1;
    static char name[] = "workflow_ui_test";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

struct WindowRig {
    // Defaults to the rx40m profile; the port provider is built in the initializer list from
    // bench, which is declared before it.
    explicit WindowRig(const ProgramProfile &p = ProgramProfile::rx40m())
        : profile(p), ports(bench.adapter(), *bench.virtualClock(), 3)
    {
        // The application must exist before the window is created below, since the window is a
        // widget.
        ensureApplication();
        window = std::make_unique<shell::frmTest>(shell::ShellServices{
            profile, link, connector, ports, *bench.virtualClock(), prompt, status, folder.path(), folder.path()});
        window->setShowOnStartUp(false);
        meters = std::make_unique<meters::MeterPage>(*window);
        controller = std::make_unique<WorkflowController>(*window);
    }
    // Destroys the controller, then the meter page, then the window: each one goes before the
    // object it was built on, and all three go before the bench, link and folder they refer to.
    ~WindowRig()
    {
        controller.reset();
        meters.reset();
        window.reset();
    }

    // Returns the adapter's command log by value, so it is a snapshot as of this call.
    QStringList log() { return bench.adapter().commandLog(); }

    ProgramProfile profile;
    sim::SimBench bench;
    sim::SimPortProvider ports;
    shell::StatusRelay status;
    RecordingPrompt prompt;
    // Built after profile, ports and status because it is declared after them; moving these
    // members would hand it unconstructed objects.
    AdapterLink link{profile, ports, *bench.virtualClock(), status};
    AdapterConnector connector{link, ports, status};
    QTemporaryDir folder;
    std::unique_ptr<shell::frmTest> window;
    std::unique_ptr<meters::MeterPage> meters;
    std::unique_ptr<WorkflowController> controller;
};

} // namespace rx::workflow::testing
