#pragma once

#include "common/clock.h"
#include "sim/simsensor.h"
#include "sim/simsetpointinstrument.h"

#include <QString>

#include <cstdint>

namespace rx::sim {

class SimControl;

// A temperature chamber around the bench's sensor, speaking the common SCPI
// form (":SOUR:TEMP 85", ":OUTP:STAT ON", ":SENS:TEMP?", ":SENS:TEMP:INL?",
// ":SYST:ERR?"), in °C. With the run on it moves the sensor's temperature
// toward the set point at its rate and reports in limits (1) once the
// temperature has stayed within its band of the set point for the settling
// time. With the run off the temperature stays where it is. A temperature
// set on the bench ("temp 30") is a disturbance: the chamber starts from
// there and settles again.
//
// It reads the bench's clock: the temperature moves when the chamber is
// asked (every line and bench command) or told to catch up (update()).
class SimTemperatureChamber : public SimSetPointInstrument {
public:
    static constexpr double minSetPoint = -40.0;
    static constexpr double maxSetPoint = 125.0;
    static constexpr double defaultRate = 120.0; // °C a minute: 2 °C a second, quick on virtual time
    static constexpr double defaultBand = 0.2;   // °C either side of the set point
    static constexpr double defaultSettlingMs = 5000.0;

    // The seed is there for a chamber with random elements; this one has none.
    SimTemperatureChamber(SimSensor &sensor, const Clock &clock, std::uint32_t seed = 1);

    bool running() const { return outputOn(); }
    // The true temperature now, °C.
    double temperature() { return value(); }

    // °C a minute; the settling time and band (°C) are the instrument's.
    void setRate(double celsiusPerMinute) { rate_ = celsiusPerMinute; }
    double rate() const { return rate_; }

    // The state in one line, for the bench command "chamber".
    QString describe() override;

private:
    double sensed() const override { return sensor_.temperature(); }
    void drive(double celsius) override { sensor_.setTemperature(celsius); }
    double travel(double ms) const override { return rate_ / 60000.0 * ms; }
    double travelTime(double celsius) const override { return celsius / (rate_ / 60000.0); }

    SimSensor &sensor_;
    double rate_ = defaultRate;
};

// The bench commands of the chamber: chamber, chamber-rate, chamber-settle,
// chamber-band, chamber-fault.
void registerChamberControls(SimControl &control, SimTemperatureChamber &chamber);

} // namespace rx::sim
