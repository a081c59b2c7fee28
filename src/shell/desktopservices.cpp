/*
 * Builds the desktop services: the status relay, the serial port provider, the clock, the message
 * box prompt, the adapter link and the connector. It hands them out as one ShellServices bundle.
 */
#include "shell/desktopservices.h"

#include "link/porttable.h"

#include <QCoreApplication>

namespace rx::shell {

// The members are built in declaration order, so status_, ports_ and clock_ exist before link_ and
// connector_, which take them.
DesktopServices::DesktopServices(const ProgramProfile &profile, const QString &programFolder, const QString &skinFolder)
    : profile_(profile), programFolder_(programFolder), skinFolder_(skinFolder),
      // Read again at every port search: adapters and simulators come and go.
      ports_([] { return PortTable::load(PortTable::defaultTableFile(), PortTable::defaultClaimsDir()); }),
      prompt_(profile.displayName), link_(profile, ports_, clock_, status_), connector_(link_, ports_, status_)
{
}

ShellServices DesktopServices::services()
{
    return ShellServices{profile_, link_, connector_, ports_, clock_, prompt_, status_, programFolder_, skinFolder_};
}

QString DesktopServices::defaultSkinFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/skins");
}

} // namespace rx::shell
