#pragma once

#include "common/programprofile.h"

namespace rx::app {

// Builds the main window with every feature page for `profile`, starts it up
// and runs the event loop. Options: --data-dir DIR.
int runProgram(const ProgramProfile &profile, int argc, char *argv[]);

} // namespace rx::app
