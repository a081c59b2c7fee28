// Renders tab 2 and tab 3 after a full read to PNG: chipui_screenshots OUT_DIR
#include "chipwindow.h"
#include "testapplication.h"

#include <QDir>

int main(int argc, char *argv[])
{
    rx::testsupport::ensureApplication();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/rx500-shots");
    QDir().mkpath(out);
    rx::chipuitest::ChipWindow w;
    if (!w.startAndActivate())
        return 1;
    w.window().resize(1366, 768);
    w.window().show();
    // Steps 2 and 3 as the operator runs them; the activation reads the chip.
    w.control(QStringLiteral("Command_dianliu"))->click();
    w.control(QStringLiteral("Command_WR_ACT"))->click();
    QApplication::processEvents();
    for (int tab : {2, 3}) {
        w.window().selectTab(tab);
        QApplication::processEvents();
        w.window().grab().save(QStringLiteral("%1/chip_tab%2.png").arg(out).arg(tab));
    }
    return 0;
}
