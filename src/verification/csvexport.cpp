/*
 * Builds the verification table as CSV text: a header whose value columns name the unit, then one
 * CRLF-ended line per point, numbered from 1, encoded as UTF-8.
 */
#include "verification/csvexport.h"

namespace rx::verification {

QByteArray tableCsv(const std::vector<Point> &points, const QString &unit)
{
    QString out =
        QStringLiteral("point,direction,reference_percent_of_range,ideal_%1,reading_%1,error_percent_of_span\r\n")
            .arg(unit);
    int k = 0;
    for (const Point &p : points) {
        // Fixed decimals: the reference percent has 3 places, ideal, reading and error have 4, so
        // fraction 0.25 prints as 25.000.
        out += QStringLiteral("%1,%2,%3,%4,%5,%6\r\n")
                   .arg(++k)
                   .arg(p.direction == Direction::Rising ? QStringLiteral("rising") : QStringLiteral("falling"))
                   .arg(p.fraction * 100.0, 0, 'f', 3)
                   .arg(p.ideal, 0, 'f', 4)
                   .arg(p.reading, 0, 'f', 4)
                   .arg(p.errorPercent, 0, 'f', 4);
    }
    return out.toUtf8();
}

} // namespace rx::verification
