#include "sim/simcompensation.h"

#include <algorithm>
#include <cmath>

namespace rx::sim {

namespace {
constexpr double two15 = 32768.0;
constexpr double two16 = 65536.0;
constexpr double two22 = 4194304.0;
constexpr double two23 = 8388608.0;
constexpr double two29 = 536870912.0;
} // namespace

CompensationSettings compensationSettings(const ChipRegisters &r)
{
    using namespace chipreg;
    CompensationSettings s;
    s.gainShift = r[DigitalGain] >> 6;
    s.fineGain = signed16At(r, FineGain) / two16;
    s.rawOffset = signed24At(r, RawOffset);
    s.offset = signed16At(r, Offset) / two15;
    s.ct1 = signed16At(r, Ct1) / two22;
    s.ct2 = signed16At(r, Ct2) / two29;
    // Gain is read unsigned: the program writes 0 to 2 at this scale.
    s.gain = ((r[Gain] << 8) | r[Gain + 1]) / two15;
    s.stc1 = signed16At(r, Stc1) / two22;
    s.stc2 = signed16At(r, Stc2) / two29;
    s.ks = signed16At(r, Ks) / two15;
    s.k3 = signed16At(r, K3) / two16;
    s.outputOffset = r[OutputOffset] / 128.0;
    // The scale offset decodes as the program shows it: 0x800000 is +1.
    const int off = unsigned24At(r, ScaleOffset);
    s.scaleOffset = (off > 0x800000 ? off - 0x1000000 : off) / two23;
    s.scaleGain = unsigned24At(r, ScaleGain) / two16;
    s.clampHigh = r[ClampHigh];
    s.clampLow = r[ClampLow];
    s.dacOffsetWord = signed16At(r, DacOffsetWord);
    s.dacGainWord = signed16At(r, DacGainWord);
    return s;
}

CompensationResult compensate(const CompensationSettings &s, double raw, double celsius)
{
    const double dT = celsius - 25.0;
    const double x = std::ldexp(1.0, s.gainShift) * (1.0 + s.fineGain) * (raw - s.rawOffset) / two23;
    const double offsetT = s.offset + s.ct1 * dT + s.ct2 * dT * dT;
    const double gainT = s.gain * (1.0 + s.stc1 * dT + s.stc2 * dT * dT);
    const double u = gainT * (x - offsetT);

    CompensationResult out;
    out.y = s.outputOffset + u + s.ks * u * u + s.k3 * u * u * u;

    const double low = 128.0 * s.clampLow / 65535.0;
    const double high = (65535.0 - 128.0 * s.clampHigh) / 65535.0;
    const double scaled = s.scaleGain * (out.y - s.scaleOffset);
    out.z = std::max(low, std::min(high, scaled)); // the low clamp wins if the two cross

    const double nominal = out.z * 65536.0;
    const double corrected =
        (1.0 + s.dacGainWord / 65535.0) * (nominal - s.dacOffsetWord * 65535.0 / 32767.0);
    out.dacCode = static_cast<int>(std::lround(std::clamp(corrected, 0.0, 65535.0)));
    return out;
}

} // namespace rx::sim
