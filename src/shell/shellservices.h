#pragma once

#include "common/clock.h"
#include "common/programprofile.h"
#include "common/prompt.h"
#include "common/serialdevice.h"
#include "link/adapterconnector.h"
#include "link/adapterlink.h"
#include "shell/statusrelay.h"

#include <QString>

#include <functional>
#include <vector>

namespace rx::shell {

// Everything the windows use from outside: real devices in the programs,
// the simulator and a virtual clock in tests. Nothing in a window reaches a global.
struct ShellServices {
    const ProgramProfile &profile;
    AdapterLink &link;
    AdapterConnector &connector;
    SerialPortProvider &ports;
    Clock &clock;
    Prompt &prompt;
    StatusRelay &status;   // link and connector report through it to the status bar
    QString programFolder; // "pifu.csv", the record database
    QString skinFolder;    // the only folder skins are loaded from
};

// Start-up steps that belong to other subsystems. Each feature registers its
// part before frmTest::startUp() runs; an empty hook is skipped.
struct StartupHooks {
    // Step 5: option lists, gain table, register grid.
    std::vector<std::function<void()>> fillLists;
    // Step 6: open the record database; false ends the program.
    std::function<bool()> openRecordStore;
    // Step 7: copy the saved settings record into the step controls (no connect;
    // start-up connects right after).
    std::function<void()> loadSettingsRecord;
    // Step 8, programs whose profile asks for it: re-select the saved output type.
    std::function<void()> reselectOutput;
};

} // namespace rx::shell
