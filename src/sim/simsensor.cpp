/*
 * Computes the bench sensor's noise-free bridge output from its polynomial shape, gives
 * per-conversion noise drawn from the seed, and converts wiring states to and from names.
 */
#include "sim/simsensor.h"

#include "sim/simnoise.h"

#include <cmath>

namespace rx::sim {

SimSensor::SimSensor(std::uint32_t seed, BridgeShape shape) : seed_(seed), shape_(shape) {}

double SimSensor::bridgeMillivolts() const
{
    const BridgeShape &s = shape_;
    const double p = pressure_;
    const double dT = temperature_ - 25.0;
    // Defaults at full pressure and 25 degrees: span = 20 - 2.4 + 0.6 = 18.2, dT = 0, so the
    // output is 18.2 + 1.2 = 19.4 mV.
    const double span = s.s0 + s.s1 * p + s.s2 * p * p + s.s3 * p * p * p;
    return span * (1.0 + s.a1 * dT + s.a2 * dT * dT) + s.o0 + s.b1 * dT + s.b2 * dT * dT;
}

double SimSensor::noiseForSample(std::uint64_t sample) const
{
    if (noiseSigma_ <= 0.0)
        return 0.0;
    // Noise is drawn from the seed and the conversion number, scaled by sigma and rounded to whole
    // counts.
    return std::round(noiseSigma_ * normalSample(seed_, sample));
}

QString SimSensor::bridgeName(BridgeState state)
{
    switch (state) {
    case BridgeState::Ok: return QStringLiteral("ok");
    case BridgeState::Open: return QStringLiteral("open");
    case BridgeState::Short: return QStringLiteral("short");
    }
    return {};
}

std::optional<BridgeState> SimSensor::bridgeFromName(const QString &name)
{
    // Names match case-insensitively, so "OPEN" gives Open; unknown names give nothing.
    for (BridgeState s : {BridgeState::Ok, BridgeState::Open, BridgeState::Short})
        if (name.compare(bridgeName(s), Qt::CaseInsensitive) == 0)
            return s;
    return std::nullopt;
}

} // namespace rx::sim
