/*
 * Builds the shell's services over a simulated bench; declaration order puts bench and status
 * before the ports, link and connector that use them.
 */
#include "benchservices.h"

#include "testapplication.h"

namespace rx::testsupport {

BenchServices::BenchServices(const ProgramProfile &p, int servedPort, std::uint32_t seed)
    : profile(p), bench(seed), ports(bench.adapter(), *bench.virtualClock(), servedPort),
      link(profile, ports, *bench.virtualClock(), status), connector(link, ports, status)
{
    // A QApplication must exist before any widget is made.
    ensureApplication();
}

shell::ShellServices BenchServices::services()
{
    // Skins come from the source tree and records from the scratch folder, so each bench starts
    // with an empty program folder.
    return shell::ShellServices{
        profile, link, connector, ports, clock(), prompt, status, folder.path(), QStringLiteral(RX_SKIN_SOURCE_DIR)};
}

} // namespace rx::testsupport
