#pragma once

#include "verification/verificationtable.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace rx::verification {

// The verification table as CSV for spreadsheets and quality systems: UTF-8,
// one header line, one line a point, a dot as the decimal separator.
QByteArray tableCsv(const std::vector<Point> &points, const QString &unit);

} // namespace rx::verification
