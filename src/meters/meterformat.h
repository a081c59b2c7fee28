#pragma once

#include <QString>

#include <optional>

namespace rx::meters {

// This text in a live display tells its meter timer not to measure.
inline const QString skipLive = QStringLiteral("-------");

// What one live measurement shows: the meter page's field and the large
// display on the calibration page.
struct MeterDisplay {
    QString field;
    QString live;
};

// The reply as a finite number; nothing for "Err" and other texts.
std::optional<double> replyNumber(const QString &reply);
// "0.000"; a reply that is not a number is kept as it is.
QString threeDecimals(const QString &reply);

// Voltmeter: "Err" stays "Err" in both; a value shows as 4.500 and 4.500V.
MeterDisplay voltmeterDisplay(const QString &reply);
// Ammeter: "Err" stays "Err" in both; 0.01 mA or less shows 0.000, above
// 30 mA "err"; the display adds "mA".
MeterDisplay ammeterDisplay(const QString &reply);

} // namespace rx::meters
