#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace rx::records {

// One finished verification of a board after its calibration, as the record
// database keeps it beside the calibration record (linked by the chip's
// identity). A second verification of the same board is a second entry.
struct VerificationRecord {
    QString chipId;
    QDateTime takenAt;
    QString program; // "RX-40M"
    QString programVersion;
    QString adapterVersion; // "VX17V1.04"
    QString target;         // the output target's name
    double rangeLow = 0.0;
    double rangeHigh = 0.0;
    double tolerancePercent = 0.0;
    QString points; // the point table as CSV
    double largestErrorPercent = 0.0;
    std::optional<double> hysteresisPercent;
    bool passed = false;

    bool operator==(const VerificationRecord &) const = default;
};

} // namespace rx::records
