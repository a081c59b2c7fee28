#pragma once

#include "common/clock.h"
#include "sim/simscpi.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace rx::sim {

class SimControl;

// What sets one simulated set-point instrument apart from another.
struct SimInstrumentModel {
    // The quantity's header word: "TEMP" makes ":SOUR:TEMP", ":SENS:TEMP?" and ":SENS:TEMP:INL?".
    QString quantity;
    // The "*IDN?" reply.
    QByteArray identity;
    // Set points beyond these are refused ("Data out of range").
    double minSetPoint;
    double maxSetPoint;
    // The set point at power-on and after "*RST".
    double resetSetPoint;
    // Decimals of the values it replies.
    int decimals;
    // The instrument's unit in the sensor's: 100 for % of a fraction 0-1.
    double unitsPerSensorUnit;
};

// A simulated SCPI instrument that drives one quantity of the bench's sensor
// toward a set point, speaking the common SCPI form (":SOUR:<q> value",
// ":OUTP:STAT ON|OFF", ":SENS:<q>?", ":SENS:<q>:INL?", ":SYST:ERR?", "*IDN?",
// "*CLS", "*RST"). With its output on it moves the quantity toward the set
// point at its rate and reports in limits (1) once the quantity has stayed
// within its band of the set point for the settling time. A quantity changed
// on the bench is a disturbance: the instrument starts from there and settles
// again.
//
// It reads the bench's clock: the quantity moves when the instrument is asked
// (every line and bench command) or told to catch up (update()).
class SimSetPointInstrument {
public:
    enum class Fault {
        None,
        NeverStable, // the quantity moves, but in limits stays 0
        Silent,      // nothing is answered and nothing is done
    };

    virtual ~SimSetPointInstrument() = default;

    // One line without its ending; the reply line without its ending, or
    // nothing (a command, a query it does not know, or a silent instrument).
    std::optional<QByteArray> answer(const QByteArray &line);
    // Moves the quantity to the present time.
    void update();

    double setPoint() const { return setPoint_; }
    // Driving toward the set point (":OUTP:STAT ON").
    bool outputOn() const { return output_; }
    // What the in-limits query would answer now.
    bool inLimits();

    // Settings, in milliseconds and the instrument's unit.
    void setSettlingMs(double ms) { settlingMs_ = ms; }
    double settlingMs() const { return settlingMs_; }
    void setBand(double band) { band_ = band; }
    double band() const { return band_; }
    void setFault(Fault fault) { fault_ = fault; }
    Fault fault() const { return fault_; }

    // The state in one line, for the bench.
    virtual QString describe() = 0;

    static QString faultName(Fault fault);
    static std::optional<Fault> faultFromName(const QString &name);

protected:
    // `sensed` is the sensor's quantity now, in the sensor's unit.
    SimSetPointInstrument(const Clock &clock, SimInstrumentModel model, double settlingMs, double band, double sensed);

    // The true quantity now, in the instrument's unit.
    double value();

    // The sensor's quantity in the sensor's unit, and setting it.
    virtual double sensed() const = 0;
    virtual void drive(double sensorValue) = 0;
    // How far the instrument moves the quantity in `ms`, and how long it takes to move it `distance`.
    virtual double travel(double ms) const = 0;
    virtual double travelTime(double distance) const = 0;

    // What the measure query answers: the true quantity unless the instrument adds noise.
    virtual double reading() { return value(); }
    // Headers beyond the common ones: the reply to a query it knows, and
    // whether it knows a command (carried out, or its error queued, here).
    virtual std::optional<QByteArray> otherQuery(const QString &header);
    virtual bool otherCommand(const QString &header, const QString &argument);
    void pushError(int code, const char *text) { errors_.push(code, text); }

private:
    std::optional<QByteArray> query(const QString &header);
    void command(const QString &header, const QString &argument);
    void restartSettling();
    QByteArray decimalText(double value) const;

    const Clock &clock_;
    SimInstrumentModel model_;
    QString sourceHeader_;   // "SOUR:TEMP"
    QString measureHeader_;  // "SENS:TEMP"
    QString inLimitsHeader_; // "SENS:TEMP:INL"

    double setPoint_;
    bool output_ = false;
    double settlingMs_;
    double band_;
    Fault fault_ = Fault::None;

    qint64 updatedAtMs_;
    double lastWritten_;                  // the value last given to the sensor, in its unit
    std::optional<double> inBandSinceMs_; // when the quantity last came within the band
    SimScpiErrors errors_;                // ":SYST:ERR?" queue
};

// An in-process serial line to a simulated set-point instrument on virtual
// time: each reply comes replyDelayMs after its query, and waiting for input
// moves the clock to the moment it arrives.
class SimInstrumentDevice final : public SimScpiDevice {
public:
    static constexpr int defaultReplyDelayMs = 10;

    SimInstrumentDevice(SimSetPointInstrument &instrument, VirtualClock &clock, int replyDelayMs = defaultReplyDelayMs)
        : SimScpiDevice([&instrument](const QByteArray &line) { return instrument.answer(line); }, clock, replyDelayMs)
    {
    }
};

// The bench command `verb`: alone it shows the instrument's state; with a
// finite number of at least `lo` (above it when `open`) it sets that first.
void addInstrumentSetting(SimControl &control, SimSetPointInstrument &instrument, const QString &verb,
                          const QString &usage, double lo, bool open, std::function<void(double)> set);
// The bench command `verb` that shows or sets the instrument's fault: off, never-stable, silent.
void addInstrumentFault(SimControl &control, SimSetPointInstrument &instrument, const QString &verb);

} // namespace rx::sim
