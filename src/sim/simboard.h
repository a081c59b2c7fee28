#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace rx::sim {

enum class OutputMode { Off, Ratiometric5V, Absolute5V, Voltage10V, Current };

inline bool isVoltageMode(OutputMode m)
{
    return m == OutputMode::Ratiometric5V || m == OutputMode::Absolute5V || m == OutputMode::Voltage10V;
}

// Whatever sits on the adapter's board socket: the conditioner chip or a
// board with its own firmware. The adapter powers it, relays one-wire
// register traffic to it and measures its output.
class SimBoard {
public:
    virtual ~SimBoard() = default;

    virtual void powerOn(OutputMode mode, qint64 nowMs) = 0;
    virtual void powerOff(qint64 nowMs) = 0;
    // One-wire activation; false when nothing answers.
    virtual bool activate(const QByteArray &command, qint64 nowMs) = 0;
    virtual void setEngineeringMode(bool /*on*/, qint64 /*nowMs*/) {}
    virtual void oneWireStart(qint64 /*nowMs*/) {}
    // Register relay; no value when the device does not answer.
    virtual std::optional<std::vector<std::uint8_t>> readRegisters(int address, int count, qint64 nowMs) = 0;
    virtual bool writeRegisters(int address, const std::vector<std::uint8_t> &bytes, qint64 nowMs) = 0;
    // The true analog output: volts in a voltage mode, milliamps in current mode.
    virtual double output(qint64 nowMs) = 0;
};

} // namespace rx::sim
