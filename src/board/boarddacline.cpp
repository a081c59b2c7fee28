/*
 * Converts between milliamps and board DAC codes along a straight line, fits that line from two
 * measured currents, and formats and range-checks codes.
 */
#include "board/boarddacline.h"

#include <cmath>

namespace rx::board {

bool BoardDacLine::isCalibrated() const
{
    return std::isfinite(BoardDacSlope) && std::isfinite(BoardDacOffset) && BoardDacSlope != 0.0;
}

std::optional<double> BoardDacLine::codeFor(double milliamps) const
{
    if (!isCalibrated())
        return std::nullopt;
    return (milliamps - BoardDacOffset) / BoardDacSlope;
}

std::optional<BoardDacLine> fitTwoPoint(double lowMilliamps, double highMilliamps)
{
    const double slope = (highMilliamps - lowMilliamps) / twoPointSpan;
    if (!std::isfinite(slope) || !(slope > 0.0))
        return std::nullopt;
    // For example, 4.0 mA at 10922 and 20.0 mA at 54612 give a slope of 16/43690 ≈ 0.000366 mA per
    // code and an offset of about 0.0002 mA.
    return BoardDacLine{slope, lowMilliamps - twoPointLowCode * slope};
}

QString codeText(double code)
{
    const double whole = std::round(code);
    return QString::number(whole == 0.0 ? 0.0 : whole, 'f', 0);
}

bool fitsDacWord(double code)
{
    const double whole = std::round(code);
    return std::isfinite(whole) && whole >= 0.0 && whole <= 65535.0;
}

} // namespace rx::board
