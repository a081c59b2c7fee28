// Renders the RX-40M board window to PNG for review: fresh, after read all,
// during acquisition in pressure and in bridge mode, after the DAC
// calibration. rx40m_screenshots OUT_DIR
#include "rx40mwindowrig.h"
#include "testapplication.h"

#include <QApplication>
#include <QDir>

using namespace rx::rx40m;

int main(int argc, char *argv[])
{
    rx::testsupport::ensureApplication();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/rx500-shots");
    QDir().mkpath(out);

    test::Rx40mWindowRig r;
    r.window->show();
    auto shoot = [&](const char *name) {
        QApplication::processEvents();
        r.window->grab().save(QStringLiteral("%1/rx40m-%2.png").arg(out, QLatin1String(name)));
    };
    r.tick(control::Timer1);
    shoot("fresh");
    r.click(control::Command_rx9k_rd);
    shoot("read-all");
    r.click(control::Command_adc_en);
    for (int i = 0; i < 6; ++i)
        r.tick(control::Timer_adc);
    shoot("acquisition-pressure");
    r.click(control::Command_QY);
    for (int i = 0; i < 4; ++i)
        r.tick(control::Timer_adc);
    shoot("acquisition-bridge");
    r.click(control::Command_rx9k_dacjz);
    shoot("dac-calibrated");
    r.window->resize(1280, 860);
    shoot("large");
    return 0;
}
