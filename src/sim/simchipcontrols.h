#pragma once

#include <functional>

namespace rx {
class Clock;
}

namespace rx::sim {

class SimControl;
class SimChip;
class SimSensor;

// The bench commands for the sensor and the chip: pressure, temp, bridge,
// chip, burn, eeprom, output, stage, regs. The chip's own commands answer
// that no chip is there while chipOnSocket says so (another board, or none).
void registerChipControls(SimControl &control, SimChip &chip, SimSensor &sensor, const Clock &clock,
                          std::function<bool()> chipOnSocket = {});

} // namespace rx::sim
