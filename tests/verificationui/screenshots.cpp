// Renders the verification window and its certificate to PNG for review:
// a passing board at five points with hysteresis, a failing one, and each
// certificate on an A4 page as the PDF holds it. verification_screenshots OUT_DIR
#include "testapplication.h"
#include "verificationrig.h"

#include "coefficients/ui/coefficientcontroller.h"
#include "verification/calibrationsummary.h"
#include "verification/certificate.h"
#include "workflow/ui/workflowcontroller.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QPainter>

using namespace rx;
using namespace rx::verificationuitest;

namespace {

// The certificate as the PDF lays it out: A4 at 150 dpi, margins 18 mm
// left and right, 15 mm top and bottom.
void saveCertificate(const verification::CertificateData &d, const QString &path)
{
    // A4 is 210 × 297 mm, so at 150 dpi the page is 210 / 25.4 × 150 ≈ 1240 by 297 / 25.4 × 150 ≈
    // 1754 pixels. The dots-per-metre values (150 / 0.0254 ≈ 5905) tag the image with that
    // resolution, so anything sized from the paint device's dpi comes out the same as on the PDF.
    constexpr int dpi = 150;
    QImage page(1240, 1754, QImage::Format_RGB32);
    page.setDotsPerMeterX(static_cast<int>(dpi / 0.0254));
    page.setDotsPerMeterY(static_cast<int>(dpi / 0.0254));
    page.fill(Qt::white);
    QPainter p(&page);
    // The 18 mm side margin is 18 / 25.4 × 150 ≈ 106 px and the 15 mm top margin ≈ 89 px, which
    // leaves a painting rectangle about 1027 px wide.
    const double side = 18.0 / 25.4 * dpi;
    const double top = 15.0 / 25.4 * dpi;
    verification::paintCertificate(p, QRectF(side, top, page.width() - 2 * side, page.height() - 2 * top), d);
    // The painter is ended before the image is saved, so the saved page holds everything painted.
    p.end();
    page.save(path);
}

// Fills the certificate from the window as it stands: the chip id from the main window's state,
// the target and the names from the verification window's fields, and the points it took. The
// board, program and adapter strings are fixed for the picture.
verification::CertificateData certificateOf(VerificationRig &r, const verification::ui::VerificationWindow &w)
{
    verification::CertificateData d;
    d.boardName = QStringLiteral("RX-40M");
    d.chipId = r.window().state().ChipID;
    d.takenAt = QDateTime::currentDateTime();
    d.program = QStringLiteral("RX-40M 1.x");
    d.adapterVersion = QStringLiteral("VX17V1.04");
    d.target = w.control<QLineEdit>(vf::Text_vf_target)->text();
    d.unit = QStringLiteral("mA");
    d.calibration = verification::calibrationSummary(r.rig.app().coefficients().lastComputation(),
                                                     &r.rig.app().workflow().workflow().dacCalibration(), d.unit);
    d.points = w.points();
    // The tolerance is 0.05 % of span, the same one the tests use for the window's verdict.
    d.summary = verification::summarise(d.points, 0.05);
    d.operatorName = w.control<QLineEdit>(vf::Text_vf_operator)->text();
    d.benchName = w.control<QLineEdit>(vf::Text_vf_bench)->text();
    return d;
}

} // namespace

int main(int argc, char *argv[])
{
    testsupport::ensureApplication();
    // With no argument the PNGs go to a folder under the temp directory; mkpath creates any
    // missing parents and does nothing if the folder exists.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/rx500-shots");
    QDir().mkpath(out);
    auto shoot = [&](QWidget *w, const char *name) {
        // Pending layout and paint events run first, so the grab shows the widget after its latest
        // change.
        QApplication::processEvents();
        w->grab().save(QStringLiteral("%1/verification-%2.png").arg(out, QLatin1String(name)));
    };

    {
        // Each block builds its own rig, so every scene starts from a freshly calibrated program
        // and the rig is destroyed at the closing brace.
        VerificationRig r;
        r.calibrate(kCurrent);
        r.rig.bench.control(QStringLiteral("meter-noise 0.0003"));
        r.window().show();
        r.window().resize(1366, 768);
        shoot(r.window().stepFrame(8), "step8-frame");
        auto &w = r.open();
        w.control<QLineEdit>(vf::Text_vf_operator)->setText(QStringLiteral("张工"));
        w.control<QLineEdit>(vf::Text_vf_bench)->setText(QStringLiteral("三号工位"));
        shoot(&w, "fresh");
        // Hysteresis is ticked before the first take. Nine takes follow: up through 0, 0.25, 0.5,
        // 0.75 and 1.0, then back down through 0.75, 0.5, 0.25 and 0.
        w.control<QCheckBox>(vf::Check_vf_hysteresis)->setChecked(true);
        for (double f : {0.0, 0.25, 0.5})
            r.takeAt(f);
        shoot(&w, "three-points");
        for (double f : {0.75, 1.0, 0.75, 0.5, 0.25, 0.0})
            r.takeAt(f);
        r.vclick(vf::Command_vf_finish);
        shoot(&w, "passed");
        w.resize(1400, 900);
        shoot(&w, "passed-large");
        saveCertificate(certificateOf(r, w), out + QStringLiteral("/verification-certificate-passed.png"));
    }
    {
        VerificationRig r;
        // The readings were collected at 0.30 and 0.70 where the table expects one third and two
        // thirds, so the coefficients are off and the verification fails.
        r.calibrate(kCurrent, {0.0, 0.30, 0.70, 1.0});
        auto &w = r.open();
        for (double f : {0.0, 0.25, 0.5, 0.75, 1.0})
            r.takeAt(f);
        r.vclick(vf::Command_vf_finish);
        shoot(&w, "failed");
        saveCertificate(certificateOf(r, w), out + QStringLiteral("/verification-certificate-failed.png"));
    }
    {
        VerificationRig r;
        r.calibrate(kCurrent);
        // Noise of 0.05 mA keeps the reading from settling, and the 3 s timeout set below ends the
        // point.
        r.rig.bench.control(QStringLiteral("meter-noise 0.05"));
        auto &w = r.open();
        w.control<QLineEdit>(vf::Text_vf_timeout)->setText(QStringLiteral("3"));
        r.takeAt(0.0);
        shoot(&w, "not-steady");
    }
    return 0;
}
