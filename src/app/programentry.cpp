/*
 * Sets up the Qt application for one program profile and settles the data folder from the command
 * line. Only then does it build the desktop font, the desktop services and the main window, and
 * run the event loop. It returns 2 when the --data-dir folder cannot be made, 1 when the window's
 * start-up fails, and otherwise the event loop's exit code.
 */
#include "app/programentry.h"

#include "app/programwindow.h"

#include "common/programfolder.h"
#include "common/version.h"
#include "shell/desktopfont.h"
#include "shell/desktopservices.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstdio>

namespace rx::app {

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
    // process() answers --help, --version and unknown options itself and ends the program, so
    // nothing below runs for them.
    options.process(app);
    QString folder = programFolder(profile);
    if (options.isSet(dataDir)) {
        folder = namedProgramFolder(options.value(dataDir));
        if (folder.isEmpty()) {
            std::fprintf(stderr, "%s: cannot create the folder %s\n", qPrintable(profile.id),
                         qPrintable(options.value(dataDir)));
            return 2;
        }
    }

    shell::applyDesktopFont();
    shell::DesktopServices desk(profile, folder, shell::DesktopServices::defaultSkinFolder());
    app::ProgramWindow program(desk.services());
    program.attachIdleHooks(&desk.clock());
    if (!program.startUp())
        return 1;
    return app.exec();
}

} // namespace rx::app
