/*
 * Converts between the clamp registers' byte codes and output levels for a given full-scale
 * factor, in both directions, and builds the 256 list texts. Levels map back to codes by inverting
 * the linear formulas and rounding to the nearest code.
 */
#include "chip/clamplevels.h"

#include "chip/ramimage.h"
#include "chip/registermap.h"

#include <cmath>

namespace rx::chip {

namespace {

constexpr double kFullCode = 65535.0;
constexpr double kStep = 128.0;

// Nearest code for a raw (fractional) code; empty outside a byte.
std::optional<std::uint8_t> nearestCode(double rawCode)
{
    if (!std::isfinite(rawCode))
        return std::nullopt;
    // floor(x + 0.5) rounds halves up: 12.5 gives 13 and 12.49 gives 12.
    const double code = std::floor(rawCode + 0.5);
    // Out-of-byte codes give nothing instead of wrapping.
    if (code < 0.0 || code > 255.0)
        return std::nullopt;
    return static_cast<std::uint8_t>(code);
}

bool usableScale(double fullScale)
{
    return std::isfinite(fullScale) && fullScale > 0.0;
}

} // namespace

double clampHighLevel(int code, double fullScale)
{
    // Example with F = 20: code 0 gives 20.000, and code 255 gives 32895 / 65535 * 20 ≈ 10.039.
    return (kFullCode - kStep * code) / kFullCode * fullScale;
}

double clampLowLevel(int code, double fullScale)
{
    // Example with F = 20: code 255 gives 32640 / 65535 * 20 ≈ 9.961.
    return kStep * code / kFullCode * fullScale;
}

QString clampLevelText(double level)
{
    return QString::number(level, 'f', 3);
}

ClampTexts clampTexts(const RamImage &image, double fullScale)
{
    return {clampLevelText(clampHighLevel(image.at(reg::ClampHigh), fullScale)),
            clampLevelText(clampLowLevel(image.at(reg::ClampLow), fullScale))};
}

std::optional<std::uint8_t> clampHighCode(double level, double fullScale)
{
    if (!usableScale(fullScale))
        return std::nullopt;
    // Example: level 10.039 with F = 20 gives (65535 - 32896) / 128 ≈ 254.99, which rounds to 255.
    return nearestCode((kFullCode - level / fullScale * kFullCode) / kStep);
}

std::optional<std::uint8_t> clampLowCode(double level, double fullScale)
{
    if (!usableScale(fullScale))
        return std::nullopt;
    return nearestCode(level / fullScale * kFullCode / kStep);
}

QStringList clampHighEntries(double fullScale)
{
    QStringList entries;
    // The loop adds exactly 256 entries.
    entries.reserve(256);
    for (int code = 0; code <= 255; ++code)
        entries << clampLevelText(clampHighLevel(code, fullScale));
    return entries;
}

QStringList clampLowEntries(double fullScale)
{
    QStringList entries;
    entries.reserve(256);
    for (int code = 0; code <= 255; ++code)
        entries << clampLevelText(clampLowLevel(code, fullScale));
    return entries;
}

} // namespace rx::chip
