// Renders the RX-9K board window to PNG for review: fresh, after read all,
// during acquisition, after the DAC calibration. rx9k_screenshots OUT_DIR
#include "rx9kwindowrig.h"
#include "testapplication.h"

#include <QApplication>
#include <QDir>

using namespace rx::rx9k;

int main(int argc, char *argv[])
{
    rx::testsupport::ensureApplication();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/rx500-shots");
    QDir().mkpath(out);

    test::Rx9kWindowRig r;
    r.window->show();
    auto shoot = [&](const char *name) {
        QApplication::processEvents();
        r.window->grab().save(QStringLiteral("%1/rx9k-%2.png").arg(out, QLatin1String(name)));
    };
    r.tick(control::Timer1);
    shoot("fresh");
    r.click(control::Command_rx9k_rd);
    shoot("read-all");
    r.click(control::Command_adc_en);
    r.tick(control::Timer_adc);
    r.tick(control::Timer_adc);
    shoot("acquisition");
    r.click(control::Command_rx9k_dacjz);
    shoot("dac-calibrated");
    r.window->resize(1400, 900);
    shoot("large");
    return 0;
}
