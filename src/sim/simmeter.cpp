#include "sim/simmeter.h"

#include <cmath>

namespace rx::sim {

SimMeter::SimMeter(double countsPerUnit, double gainError, double offsetCounts, double spanTop)
    : countsPerUnit_(countsPerUnit), gainError_(gainError), offsetCounts_(offsetCounts), spanTop_(spanTop),
      points_(truePoints())
{
}

int SimMeter::raw(double trueValue) const
{
    return static_cast<int>(std::lround(trueValue * countsPerUnit_ * (1.0 + gainError_) + offsetCounts_));
}

double SimMeter::shown(double trueValue) const
{
    const Points &p = points_;
    if (p.adh == p.adl)
        return p.dsl;
    return p.dsl + (raw(trueValue) - p.adl) * (p.dsh - p.dsl) / (p.adh - p.adl);
}

SimMeter::Points SimMeter::truePoints() const
{
    return {double(raw(0.0)), double(raw(spanTop_)), 0.0, spanTop_};
}

} // namespace rx::sim
