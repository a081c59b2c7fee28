#pragma once

#include "common/clock.h"
#include "sim/simscpi.h"
#include "sim/simsensor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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
class SimPressureController {
public:
    enum class Fault {
        None,
        NeverStable, // the pressure moves, but in limits stays 0
        Silent,      // nothing is answered and nothing is done
    };

    SimPressureController(SimSensor &sensor, const Clock &clock, std::uint32_t seed = 1);

    // One line without its ending; the reply line without its ending, or
    // nothing (a command, a query it does not know, or a silent controller).
    std::optional<QByteArray> answer(const QByteArray &line);
    // Moves the pressure to the present time.
    void update();

    double setPoint() const { return setPoint_; }
    bool outputOn() const { return output_; }
    // The true pressure now, % of range.
    double pressure();
    // What ":SENS:PRES:INL?" would answer now.
    bool inLimits();

    // Settings, % of range and milliseconds.
    void setSlew(double percentPerSecond) { slew_ = percentPerSecond; }
    double slew() const { return slew_; }
    void setSettlingMs(double ms) { settlingMs_ = ms; }
    double settlingMs() const { return settlingMs_; }
    void setBand(double percent) { band_ = percent; }
    double band() const { return band_; }
    // Standard deviation of the reported pressure's noise; the true pressure and in limits do not see it.
    void setNoise(double percent) { noise_ = percent; }
    double noise() const { return noise_; }
    void setFault(Fault fault) { fault_ = fault; }
    Fault fault() const { return fault_; }

    // The state in one line, for the bench command "controller".
    QString describe();

    static QString faultName(Fault fault);
    static std::optional<Fault> faultFromName(const QString &name);

    static constexpr double minSetPoint = 0.0;
    static constexpr double maxSetPoint = 100.0;

private:
    std::optional<QByteArray> query(const QString &header);
    void command(const QString &header, const QString &argument);
    void pushError(int code, const char *text);
    void restartSettling();

    SimSensor &sensor_;
    const Clock &clock_;
    std::uint32_t seed_;
    std::uint64_t readings_ = 0;

    double setPoint_ = 0.0;
    bool output_ = false;
    double slew_ = 20.0; // % of range per second
    double settlingMs_ = 1000.0;
    double band_ = 0.02; // % of range either side of the set point
    double noise_ = 0.0;
    Fault fault_ = Fault::None;

    qint64 updatedAtMs_;
    double lastWritten_;                  // the fraction last given to the sensor
    std::optional<double> inBandSinceMs_; // when the pressure last came within the band
    SimScpiErrors errors_;                // ":SYST:ERR?" queue
};

// The bench commands of the controller: controller, controller-slew,
// controller-settle, controller-band, controller-noise, controller-fault.
void registerControllerControls(SimControl &control, SimPressureController &controller);

} // namespace rx::sim
