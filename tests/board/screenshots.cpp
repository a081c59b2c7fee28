// Renders tab 3 with the board test frames after a read test and a DAC
// calibration, and the board window it opens, to PNG for review:
// board_screenshots OUT_DIR
#include "boardpanelrig.h"
#include "testapplication.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    rx::testsupport::ensureApplication();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/rx500-shots");
    QDir().mkpath(out);

    for (const char *id : {"rx40m", "rx9kw"}) {
        rx::board::test::BoardPanelRig r(*rx::ProgramProfile::byId(QString::fromLatin1(id)));
        r.firmware->setStageErrors(0.004, 0.048);
        r.startConnected();
        r.activate();
        r.w.resize(1366, 768);
        r.w.show();
        r.w.selectTab(3);
        r.click("Command4");
        r.click("Command7");
        QApplication::processEvents();
        r.w.grab().save(QStringLiteral("%1/board-%2-tab3.png").arg(out, QLatin1String(id)));

        r.click("Command_RX9K");
        QApplication::processEvents();
        if (QWidget *board = r.entry.boardWindow())
            board->grab().save(QStringLiteral("%1/board-%2-window.png").arg(out, QLatin1String(id)));
    }
    return 0;
}
