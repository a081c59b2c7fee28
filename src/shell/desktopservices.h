#pragma once

#include "common/clock.h"
#include "common/programprofile.h"
#include "link/adapterconnector.h"
#include "link/adapterlink.h"
#include "link/posixserial.h"
#include "shell/messageboxprompt.h"
#include "shell/shellservices.h"
#include "shell/statusrelay.h"

#include <QString>

namespace rx::shell {

// The services of a program on a desk: the serial ports of the port table,
// wall-clock time and message boxes.
class DesktopServices {
public:
    DesktopServices(const ProgramProfile &profile, const QString &programFolder, const QString &skinFolder);

    ShellServices services();
    SystemClock &clock() { return clock_; }

    // bin/skins beside the executable.
    static QString defaultSkinFolder();

private:
    const ProgramProfile &profile_;
    QString programFolder_;
    QString skinFolder_;
    StatusRelay status_;
    PosixPortProvider ports_;
    SystemClock clock_;
    MessageBoxPrompt prompt_;
    AdapterLink link_;
    AdapterConnector connector_;
};

} // namespace rx::shell
