#pragma once

#include "sim/simpressurecontroller.h"
#include "sim/simsetpointinstrument.h"

namespace rx::sim {

// The serial line to the simulated pressure controller.
using SimControllerDevice = SimInstrumentDevice;

} // namespace rx::sim
