// The calibration certificate: a one-page PDF, and the same page rendered
// to an image (set RX_CERTIFICATE_PNG to a path to keep it for a look).

#include "testapplication.h"
#include "verification/certificate.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rx::verification {
namespace {

// Certificate data for a 4-20 mA board whose every reading is off by bias mA. Bias 0.002 gives
// 0.0125 % of the 16 mA span, and 0.012 gives 0.075 %, which is above the 0.05 % tolerance.
CertificateData certificate(double bias)
{
    const OutputRange r{4, 20};
    CertificateData d;
    d.boardName = QStringLiteral("RX-500 压力变送器");
    d.chipId = QStringLiteral("00A1B2C3");
    d.takenAt = QDateTime(QDate(2026, 12, 13), QTime(8, 0));
    d.program = QStringLiteral("RX-40M 1.5.0");
    d.adapterVersion = QStringLiteral("VX17V1.04");
    d.target = QStringLiteral("4-20mA");
    d.unit = QStringLiteral("mA");
    d.calibration = {QStringLiteral("压力点数 3，温度点数 1"), QStringLiteral("DAC校准：4.012 mA / 19.987 mA")};
    for (const auto &step : PointPlan{5, true}.steps())
        d.points.push_back(measuredPoint(r, step.fraction, step.direction, r.idealAt(step.fraction) + bias));
    d.summary = summarise(d.points, 0.05);
    d.operatorName = QStringLiteral("张工");
    d.benchName = QStringLiteral("工位 3");
    return d;
}

QImage rendered(const CertificateData &d)
{
    QImage page(1240, 1754, QImage::Format_RGB32); // A4 at 150 dpi
    // 5906 dots per metre is the same 150 dpi, so point-sized text comes out at its printed size.
    page.setDotsPerMeterX(5906);
    page.setDotsPerMeterY(5906);
    page.fill(Qt::white);
    QPainter p(&page);
    // Margins of 106 px are about 18 mm at 150 dpi: 106 + 1028 + 106 = 1240 and 106 + 1542 + 106 =
    // 1754.
    paintCertificate(p, QRectF(106, 106, 1028, 1542), d);
    return page;
}

bool holdsColour(const QImage &image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The whole RGB value must match, so anti-aliased edges in blended shades do not
            // count.
            if (line[x] == colour.rgb())
                return true;
        }
    }
    return false;
}

TEST(Certificate, WritesAOnePagePdf)
{
    testsupport::ensureApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cert.pdf"));
    ASSERT_TRUE(writeCertificatePdf(path, certificate(0.001)));
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Page objects are counted as '/Type /Page' followed by a newline, carriage return or blank,
    // which leaves out '/Type /Pages'.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1);
    // A path through folders that do not exist must make the writer report failure.
    EXPECT_FALSE(writeCertificatePdf(dir.filePath(QStringLiteral("no/such/folder/cert.pdf")), certificate(0)));
}

TEST(Certificate, AFailingVerdictShowsInRed)
{
    testsupport::ensureApplication();
    const QImage passing = rendered(certificate(0.002));
    const QImage failing = rendered(certificate(0.012));
    // The red must appear only when the verdict fails, while the passing page must still hold the
    // green.
    EXPECT_FALSE(holdsColour(passing, QColor(190, 0, 0)));
    EXPECT_TRUE(holdsColour(failing, QColor(190, 0, 0)));
    EXPECT_TRUE(holdsColour(passing, QColor(0, 120, 0)));
    if (const QByteArray keep = qgetenv("RX_CERTIFICATE_PNG"); !keep.isEmpty()) {
        passing.save(QString::fromLocal8Bit(keep));
        failing.save(QString::fromLocal8Bit(keep) + QStringLiteral(".failing.png"));
    }
}

} // namespace
} // namespace rx::verification
