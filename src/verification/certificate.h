#pragma once

#include "verification/verificationtable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;
class QRectF;

namespace rx::verification {

// What a calibration certificate states: who and what was verified, how it
// was calibrated, the verification table and chart, and the verdict.
struct CertificateData {
    QString boardName; // "RX-40M"
    QString chipId;
    QDateTime takenAt;
    QString program; // program and version
    QString adapterVersion;
    QString target;          // "4-20mA"
    QString unit;            // "mA" or "V"
    QStringList calibration; // lines: points, coefficients as written, DAC readings
    std::vector<Point> points;
    Summary summary;
    double tolerancePercent = 0.05;
    QString operatorName;
    QString benchName;
};

// The certificate on one page: A4 portrait when written as PDF. `page` is
// the printable area in the painter's units.
void paintCertificate(QPainter &painter, const QRectF &page, const CertificateData &data);

// Writes the certificate as a one-page A4 PDF; false when the file cannot be written.
bool writeCertificatePdf(const QString &path, const CertificateData &data);

} // namespace rx::verification
