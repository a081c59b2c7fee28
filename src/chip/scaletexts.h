#pragma once

#include <QString>

// Range-scaling registers as the option page shows them.
namespace rx::chip {

class RamImage;

// Offset 0xB9-0xBB (decodeSigned24) / 2^23; 0x800000 reads as +1.
double scaleOffsetValue(const RamImage &image);
// Gain 0xBC-0xBE unsigned / 2^16, never negative.
double scaleGainValue(const RamImage &image);

// A plain number text: up to 15 significant digits, no trailing zeros
// (1 -> "1", 0.5 -> "0.5").
QString numberText(double value);

QString scaleOffsetText(const RamImage &image);
QString scaleGainText(const RamImage &image);

} // namespace rx::chip
