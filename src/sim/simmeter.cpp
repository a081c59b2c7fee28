/*
 * SimMeter turns a true value into raw converter counts with its own gain and offset error, then
 * into a shown value through its four stored points. Those points start as truePoints, so the
 * meter reads true until they are changed. SimMeterInput holds what the converter sees: the output
 * through a first-order lag, plus seeded noise on each sample.
 */
#include "sim/simmeter.h"

#include "sim/simnoise.h"

#include <algorithm>
#include <cmath>

namespace rx::sim {

SimMeter::SimMeter(double countsPerUnit, double gainError, double offsetCounts, double spanTop)
    : countsPerUnit_(countsPerUnit), gainError_(gainError), offsetCounts_(offsetCounts), spanTop_(spanTop),
      points_(truePoints())
{
}

int SimMeter::raw(double trueValue) const
{
    // Example: 1000 counts a unit, gain error 0.002, offset 5 and true value 2 give lround(2000 *
    // 1.002 + 5) = 2009.
    return static_cast<int>(std::lround(trueValue * countsPerUnit_ * (1.0 + gainError_) + offsetCounts_));
}

double SimMeter::shown(double trueValue) const
{
    const Points &p = points_;
    // Equal ADL and ADH would divide by zero, so the meter shows DSL.
    if (p.adh == p.adl)
        return p.dsl;
    return p.dsl + (raw(trueValue) - p.adl) * (p.dsh - p.dsl) / (p.adh - p.adl);
}

SimMeter::Points SimMeter::truePoints() const
{
    // With these points, 0 shows 0 and spanTop shows spanTop, as the same rounded raw readings are
    // used.
    return {double(raw(0.0)), double(raw(spanTop_)), 0.0, spanTop_};
}

void SimMeterInput::advance(double output, qint64 nowMs)
{
    // The first call has no elapsed time. A time earlier than the last one counts as 0 elapsed and
    // does not move lastMs_ back.
    const qint64 elapsed = lastMs_ ? std::max<qint64>(0, nowMs - *lastMs_) : 0;
    if (!lastMs_ || nowMs > *lastMs_)
        lastMs_ = nowMs;
    // With no time constant the settled value jumps straight to the output.
    if (tauMs_ <= 0.0) {
        settled_ = output;
        return;
    }
    // Example: settled 0, output 10, tau 100 ms and 100 ms elapsed give 10 - 10 * e^-1 ≈ 6.32.
    settled_ = output + (settled_ - output) * std::exp(-double(elapsed) / tauMs_);
}

double SimMeterInput::sample()
{
    // Without noise no sample index is used. With noise, each reading takes the next index, so
    // readings differ but repeat for the same seed.
    if (noise_ <= 0.0)
        return settled_;
    return settled_ + noise_ * normalSample(seed_, samples_++);
}

} // namespace rx::sim
