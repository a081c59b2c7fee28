// Program RX-40M: the calibration tool with the RX-40M board window.
#include "board/ui/boardtestpanel.h"
#include "board/ui/boardwindowentry.h"
#include "common/programfolder.h"
#include "common/programprofile.h"
#include "meters/meterpage.h"
#include "shell/desktopfont.h"
#include "shell/desktopservices.h"
#include "shell/frmtest.h"
#include "workflow/ui/workflowcontroller.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const rx::ProgramProfile profile = rx::ProgramProfile::rx40m();
    QApplication::setApplicationName(profile.id);

    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Keep pifu.csv and the record database in DIR."),
                                     QStringLiteral("DIR"));
    options.addOption(dataDir);
    options.process(app);
    QString folder = rx::programFolder(profile);
    if (options.isSet(dataDir)) {
        folder = QDir(options.value(dataDir)).absolutePath();
        QDir().mkpath(folder);
    }

    rx::shell::applyDesktopFont();
    rx::shell::DesktopServices desk(profile, folder, rx::shell::DesktopServices::defaultSkinFolder());
    rx::shell::frmTest window(desk.services());
    rx::meters::MeterPage meters(window);
    rx::board::BoardTestPanel boardTests(window);
    rx::board::BoardWindowEntry boardEntry(window);
    rx::workflow::WorkflowController workflow(window);
    window.attachIdleHooks(&desk.clock());
    if (!window.startUp())
        return 1;
    return app.exec();
}
