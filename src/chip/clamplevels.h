#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Output clamp levels and their 8-bit codes in 0xA7 (high) and 0xA8 (low).
// F is the full-scale factor of the active output type (see clampscale).
namespace rx::chip {

double clampHighLevel(int code, double fullScale); // (65535 - 128 code) / 65535 * F
double clampLowLevel(int code, double fullScale);  // 128 code / 65535 * F

// A level as the clamp boxes show it: three decimals.
QString clampLevelText(double level);

struct ClampTexts {
    QString high;
    QString low;
};
class RamImage;
// The clamp boxes' texts for the codes held in 0xA7 and 0xA8.
ClampTexts clampTexts(const RamImage &image, double fullScale);

// Code for a level, rounded to the nearest code. Empty when the level does
// not map to a byte (outside 0-255, not finite, or F not positive), so a
// typed level can be refused instead of wrapping into a wrong code.
std::optional<std::uint8_t> clampHighCode(double level, double fullScale);
std::optional<std::uint8_t> clampLowCode(double level, double fullScale);

// The 256 entries of the clamp lists for one scale, entry i = code i.
QStringList clampHighEntries(double fullScale);
QStringList clampLowEntries(double fullScale);

} // namespace rx::chip
