/*
 * Converts the range-scaling registers of a RamImage into numbers and display text.
 */
#include "chip/scaletexts.h"

#include "chip/ramimage.h"
#include "chip/registermap.h"

namespace rx::chip {

double scaleOffsetValue(const RamImage &image)
{
    // Example: 0x400000 gives 0.5, and 0xC00000 decodes to -4194304, giving -0.5.
    return image.readS24(reg::ScaleOffset) / 8388608.0;
}

double scaleGainValue(const RamImage &image)
{
    // Example: bytes 01 80 00 give 98304 / 65536 = 1.5.
    return image.readU24(reg::ScaleGain) / 65536.0;
}

QString numberText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0"); // no "-0"
    return QString::number(value, 'g', 15);
}

QString scaleOffsetText(const RamImage &image)
{
    return numberText(scaleOffsetValue(image));
}

QString scaleGainText(const RamImage &image)
{
    return numberText(scaleGainValue(image));
}

} // namespace rx::chip
