#pragma once

#include "common/clock.h"
#include "sim/simscpi.h"
#include "sim/simsensor.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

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
class SimTemperatureChamber {
public:
    enum class Fault {
        None,
        NeverStable, // the temperature moves, but in limits stays 0
        Silent,      // nothing is answered and nothing is done
    };

    static constexpr double minSetPoint = -40.0;
    static constexpr double maxSetPoint = 125.0;
    static constexpr double defaultRate = 120.0; // °C a minute: 2 °C a second, quick on virtual time
    static constexpr double defaultBand = 0.2;   // °C either side of the set point
    static constexpr double defaultSettlingMs = 5000.0;

    // The seed is there for a chamber with random elements; this one has none.
    SimTemperatureChamber(SimSensor &sensor, const Clock &clock, std::uint32_t seed = 1);

    // One line without its ending; the reply line without its ending, or
    // nothing (a command, a query it does not know, or a silent chamber).
    std::optional<QByteArray> answer(const QByteArray &line);
    // Moves the temperature to the present time.
    void update();

    double setPoint() const { return setPoint_; }
    bool running() const { return running_; }
    // The true temperature now, °C.
    double temperature();
    // What ":SENS:TEMP:INL?" would answer now.
    bool inLimits();

    // Settings: °C a minute, milliseconds, °C.
    void setRate(double celsiusPerMinute) { rate_ = celsiusPerMinute; }
    double rate() const { return rate_; }
    void setSettlingMs(double ms) { settlingMs_ = ms; }
    double settlingMs() const { return settlingMs_; }
    void setBand(double celsius) { band_ = celsius; }
    double band() const { return band_; }
    void setFault(Fault fault) { fault_ = fault; }
    Fault fault() const { return fault_; }

    // The state in one line, for the bench command "chamber".
    QString describe();

    static QString faultName(Fault fault);
    static std::optional<Fault> faultFromName(const QString &name);

private:
    std::optional<QByteArray> query(const QString &header);
    void command(const QString &header, const QString &argument);
    void restartSettling();

    SimSensor &sensor_;
    const Clock &clock_;

    double setPoint_ = 25.0;
    bool running_ = false;
    double rate_ = defaultRate;
    double settlingMs_ = defaultSettlingMs;
    double band_ = defaultBand;
    Fault fault_ = Fault::None;

    qint64 updatedAtMs_;
    double lastWritten_;                  // the temperature last given to the sensor
    std::optional<double> inBandSinceMs_; // when the temperature last came within the band
    SimScpiErrors errors_;
};

// The bench commands of the chamber: chamber, chamber-rate, chamber-settle,
// chamber-band, chamber-fault.
void registerChamberControls(SimControl &control, SimTemperatureChamber &chamber);

} // namespace rx::sim
