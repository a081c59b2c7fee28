#pragma once

namespace rx {
class Clock;
}

namespace rx::sim {

class SimControl;
class SimChip;
class SimSensor;

// The bench commands for the sensor and the chip: pressure, temp, bridge,
// chip, burn, eeprom, output, stage, regs.
void registerChipControls(SimControl &control, SimChip &chip, SimSensor &sensor, const Clock &clock);

} // namespace rx::sim
