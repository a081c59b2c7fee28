/*
 * Builds the program window lazily over the bench services, and rebuilds it over the same bench
 * and folder when asked.
 */
#include "programrig.h"

namespace rx::testsupport {

ProgramRig::ProgramRig(const ProgramProfile &p, Records kept, int servedPort, std::uint32_t seed)
    : BenchServices(p, servedPort, seed), kept_(kept)
{
}

ProgramRig::~ProgramRig()
{
    program.reset();
}

app::ProgramWindow &ProgramRig::app()
{
    if (!program) {
        // The in-memory repository is handed over only for Records::InMemory; otherwise null is
        // passed.
        program = std::make_unique<app::ProgramWindow>(services(), kept_ == Records::InMemory ? &memory : nullptr);
        program->window().setShowOnStartUp(false);
    }
    return *program;
}

shell::frmTest &ProgramRig::makeWindow()
{
    program.reset();
    return window();
}

void ProgramRig::rebuild(Records kept)
{
    // The old window goes first, so the new one is built under the new record choice.
    program.reset();
    kept_ = kept;
    app();
}

} // namespace rx::testsupport
