#pragma once

#include "sim/simsetpointinstrument.h"
#include "sim/simtemperaturechamber.h"

namespace rx::sim {

// The serial line to the simulated temperature chamber.
using SimChamberDevice = SimInstrumentDevice;

} // namespace rx::sim
