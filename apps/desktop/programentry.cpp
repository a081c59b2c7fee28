/*
 * Starts one desktop calibration program for the given profile: it builds the Qt application,
 * handles --help, --version and --data-dir, picks the data folder, then builds the desktop
 * services, the main window and the feature pages on that window before calling startUp and
 * entering the event loop. Every object lives on this function's stack, so each stays alive until
 * app.exec returns; the refresh lambdas capture chipPage by reference and depend on that. A failed
 * startUp returns exit code 1 without entering the loop.
 */
#include "programentry.h"

#include "board/ui/boardtestpanel.h"
#include "board/ui/boardwindowentry.h"
#include "chip/ui/chippage.h"
#include "coefficients/ui/coefficientcontroller.h"
#include "common/programfolder.h"
#include "common/version.h"
#include "meters/meterpage.h"
#include "shell/desktopfont.h"
#include "shell/desktopservices.h"
#include "shell/frmtest.h"
#include "workflow/ui/workflowcontroller.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

namespace rx::desktop {

int runProgram(const ProgramProfile &profile, int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(profile.id);
    QApplication::setApplicationVersion(QString::fromLatin1(projectVersion));

    QCommandLineParser options;
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Keep pifu.csv and the record database in DIR."),
                                     QStringLiteral("DIR"));
    options.addOption(dataDir);
    options.process(app);
    // --data-dir overrides the profile's program folder; a relative DIR is made absolute against
    // the working directory and created when it does not exist yet.
    QString folder = programFolder(profile);
    if (options.isSet(dataDir)) {
        folder = QDir(options.value(dataDir)).absolutePath();
        QDir().mkpath(folder);
    }

    shell::applyDesktopFont();
    shell::DesktopServices desk(profile, folder, shell::DesktopServices::defaultSkinFolder());
    shell::frmTest window(desk.services());
    // Feature pages find their controls in the window and must exist before start-up.
    meters::MeterPage meters(window);
    chip::ui::ChipPage chipPage(window);
    board::BoardTestPanel boardTests(window);
    board::BoardWindowEntry boardEntry(window);
    workflow::WorkflowController workflow(window);
    // The workflow's steps refresh the chip pages as the chip's own operations do.
    workflow.view().gridRefresh = [&chipPage] { chipPage.grid().Command_ram_bg_Click(); };
    workflow.view().optionPageRefresh = [&chipPage] { chipPage.Command_ram_xuxiang_Click(); };
    coefficients::ui::CoefficientController coefficients(window, chipPage, workflow);
    window.attachIdleHooks(&desk.clock());
    if (!window.startUp())
        return 1;
    return app.exec();
}

} // namespace rx::desktop
