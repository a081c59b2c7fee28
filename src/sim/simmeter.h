#pragma once

#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace rx::sim {

// One of the adapter's meters: a converter whose raw reading is linear in
// the true value with its own small gain and offset error, shown through four
// stored points: shown = DSL + (raw - ADL) * (DSH - DSL) / (ADH - ADL).
class SimMeter {
public:
    struct Points {
        double adl, adh, dsl, dsh;
    };

    SimMeter(double countsPerUnit, double gainError, double offsetCounts, double spanTop);

    int raw(double trueValue) const;
    double shown(double trueValue) const;

    // Points that make the meter read true: the raw readings at 0 and spanTop.
    Points truePoints() const;
    Points &points() { return points_; }
    const Points &points() const { return points_; }

private:
    double countsPerUnit_;
    double gainError_;
    double offsetCounts_;
    double spanTop_;
    Points points_;
};

// What a meter's converter sees of the output: the output through a
// first-order settling, so that a reading taken too soon after a step is
// off, plus an optional reading noise (seeded).
class SimMeterInput {
public:
    explicit SimMeterInput(std::uint32_t seed, double timeConstantMs = 0.0) : seed_(seed), tauMs_(timeConstantMs) {}

    void setTimeConstantMs(double ms) { tauMs_ = ms; }
    double timeConstantMs() const { return tauMs_; }
    // Standard deviation of a reading, in the meter's unit; 0 is none.
    void setNoise(double sigma) { noise_ = sigma; }
    double noise() const { return noise_; }

    // Moves the settled value on to nowMs, the output having stood at
    // `output` since the last call.
    void advance(double output, qint64 nowMs);
    double settled() const { return settled_; }
    // One reading: the settled value with fresh noise.
    double sample();

private:
    std::uint32_t seed_;
    double tauMs_;
    double noise_ = 0.0;
    double settled_ = 0.0;
    std::optional<qint64> lastMs_;
    std::uint64_t samples_ = 0;
};

} // namespace rx::sim
