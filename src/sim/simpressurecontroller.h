#pragma once

#include "common/clock.h"
#include "sim/simsensor.h"
#include "sim/simsetpointinstrument.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace rx::sim {

class SimControl;

// A pressure controller on the bench, speaking the common SCPI form
// (":SOUR:PRES 50", ":OUTP:STAT ON", ":SENS:PRES?", ":SENS:PRES:INL?").
// Its unit is % of the sensor's range: a set point of 0-100 drives the
// sensor's pressure fraction 0-1. With the output on it moves the pressure
// toward the set point at its slew rate and reports in limits (1) once the
// pressure has stayed within its band of the set point for the settling
// time. A pressure changed on the bench ("pressure 0.3") is a disturbance:
// the controller starts from there and settles again.
//
// It reads the bench's clock: the pressure moves when the controller is
// asked (every line and bench command) or told to catch up (update()).
class SimPressureController : public SimSetPointInstrument {
public:
    SimPressureController(SimSensor &sensor, const Clock &clock, std::uint32_t seed = 1);

    // The true pressure now, % of range.
    double pressure() { return value(); }

    // % of range a second; the settling time and band (% of range) are the instrument's.
    void setSlew(double percentPerSecond) { slew_ = percentPerSecond; }
    double slew() const { return slew_; }
    // Standard deviation of the reported pressure's noise; the true pressure and in limits do not see it.
    void setNoise(double percent) { noise_ = percent; }
    double noise() const { return noise_; }

    // The state in one line, for the bench command "controller".
    QString describe() override;

    static constexpr double minSetPoint = 0.0;
    static constexpr double maxSetPoint = 100.0;

private:
    double sensed() const override { return sensor_.pressure(); }
    void drive(double fraction) override { sensor_.setPressure(fraction); }
    double travel(double ms) const override { return slew_ * ms / 1000.0; }
    double travelTime(double percent) const override { return percent / slew_ * 1000.0; }
    double reading() override;
    std::optional<QByteArray> otherQuery(const QString &header) override;
    bool otherCommand(const QString &header, const QString &argument) override;

    SimSensor &sensor_;
    std::uint32_t seed_;
    std::uint64_t readings_ = 0;
    double slew_ = 20.0; // % of range per second
    double noise_ = 0.0;
};

// The bench commands of the controller: controller, controller-slew,
// controller-settle, controller-band, controller-noise, controller-fault.
void registerControllerControls(SimControl &control, SimPressureController &controller);

} // namespace rx::sim
