#pragma once

#include "sim/simboard.h"
#include "sim/simfaults.h"
#include "sim/simmeter.h"
#include "sim/simwire.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <random>
#include <vector>

namespace rx::sim {

// Bytes the adapter sends, and when they start to arrive at the PC.
struct TimedChunk {
    qint64 atMs;
    QByteArray bytes;
};

// The VX17 calibration adapter: protocol, command set, meters, stored
// points, board power and the one-wire relay.
class SimAdapter {
public:
    static inline const QByteArray version = "VX17V1.04";

    explicit SimAdapter(std::uint32_t seed = 1);

    // Bytes from the PC; returns the reply bytes it schedules.
    std::vector<TimedChunk> receive(const QByteArray &bytes, qint64 nowMs);

    void attachBoard(SimBoard *board) { board_ = board; }
    AdapterFaults &faults() { return faults_; }
    // Tests' own reply fault: sees each command and the reply the adapter
    // would give, and returns the reply to send (framed with a right check).
    using ReplyFilter = std::function<QString(const QString &command, const QString &reply)>;
    void setReplyFilter(ReplyFilter filter) { replyFilter_ = std::move(filter); }
    FirmwareKeys &keys() { return keys_; }

    OutputMode outputMode() const { return mode_; }
    double trueOutput(qint64 nowMs) const;
    SimMeter &voltmeter() { return voltmeter_; }
    SimMeter &ammeter() { return ammeter_; }

    // Both meters see the output through a first-order settling with this
    // time constant: a step has settled far below a meter digit after the
    // 400 ms of a voltage DAC point and the 1 s and 1.5 s of the current ones.
    static constexpr double defaultMeterSettleMs = 25.0;
    void setMeterSettleMs(double ms);
    double meterSettleMs() const { return ampInput_.timeConstantMs(); }
    // Reading noise, standard deviation: mA on the ammeter, V on the voltmeter.
    void setMeterNoise(double sigma);
    double meterNoise() const { return ampInput_.noise(); }
    // Brings the meters' settling up to nowMs; every command runs it first.
    // The output changes through commands, so it has stood at its present
    // value since the last one. A change made on the bench (pressure, stage
    // errors) is seen as if made at the last command: settling starts there.
    void settleMeters(qint64 nowMs);
    // What the meters' converters see, without noise, as of the last settling.
    double settledVolts() const { return voltInput_.settled(); }
    double settledMilliamps() const { return ampInput_.settled(); }

    // Stored values by name: meter points ("V_ADL" ...) and target points ("AJZL" ...).
    QString storedValue(const QString &name) const { return values_.value(name); }
    bool isSaved(const QString &name) const { return saved_.value(name) == values_.value(name); }
    // Forgets unsaved values, as an adapter power cycle would.
    void restart();
    // The saved values as "name=value" lines, and back.
    QByteArray savedState() const;
    void loadState(const QByteArray &state);

    // Every command received, in order (plain texts, parameters included).
    const QStringList &commandLog() const { return log_; }
    void clearLog() { log_.clear(); }

    // The reply text the adapter gives to a plain command (no faults, no framing).
    QString answer(const QString &command, qint64 nowMs);
    // Time the adapter needs for a command before it starts replying.
    static int processingMs(const QString &command);

private:
    QString respond(const QString &command, qint64 nowMs);
    QByteArray frameReply(const QString &payload, int requestKey, qint64 nowMs, std::vector<TimedChunk> &out);
    QString relayRead(const QString &params, qint64 nowMs);
    QString relayWrite(const QString &params, qint64 nowMs);
    void selectMode(OutputMode mode, qint64 nowMs);
    bool socketPowered(qint64 nowMs);
    QString storeValue(const QString &name, const QString &typed);

    std::mt19937 rng_;
    RequestReader reader_;
    QByteArray pending_;
    FirmwareKeys keys_;
    AdapterFaults faults_;
    ReplyFilter replyFilter_;
    SimBoard *board_ = nullptr;
    OutputMode mode_ = OutputMode::Off;
    OutputMode lastMode_ = OutputMode::Off;
    SimMeter voltmeter_;
    SimMeter ammeter_;
    SimMeterInput voltInput_;
    SimMeterInput ampInput_;
    QMap<QString, QString> values_;
    QMap<QString, QString> saved_;
    QStringList log_;
    qint64 busyUntil_ = 0;
};

} // namespace rx::sim
