// Renders the main window's tabs under each skin and the tool-defaults window
// to PNG files, for looking at the layout: screenshots OUT_DIR [WIDTHxHEIGHT]
#include "programrig.h"
#include "testapplication.h"

#include "meters/ui/meterpage.h"
#include "shell/tabcontrol.h"

#include <QDir>
#include <QPushButton>

// An optional second argument WIDTHxHEIGHT replaces the 1366×768 size; a part that fails toInt
// becomes 0. Any third argument switches the profile from rx40m to rx9kw.
int main(int argc, char *argv[])
{
    rx::testsupport::ensureApplication();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/rx500-shots");
    QSize size(1366, 768);
    if (argc > 2) {
        const QStringList wh = QString::fromLocal8Bit(argv[2]).split(u'x');
        size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
    }
    QDir().mkpath(out);

    rx::testsupport::ProgramRig rig(argc > 3 ? rx::ProgramProfile::rx9kw() : rx::ProgramProfile::rx40m());
    auto &w = rig.makeWindow();
    rx::meters::MeterPage &meters = rig.app().meters();
    w.startUp();
    w.resize(size);
    w.show();
    QApplication::processEvents();
    // The meter timers are run by hand after showing, and again whenever the first tab is
    // selected, so its readings are filled in before each grab.
    meters.Timer_amp_Timer();
    meters.Timer_VOT_Timer();

    for (const QString &skin : rx::shell::SkinChooser::skinNames) {
        w.skins().attach(skin);
        const QString base = QFileInfo(skin).baseName();
        for (int tab = 0; tab < 4; ++tab) {
            w.selectTab(tab);
            if (tab == 0) {
                meters.Timer_amp_Timer();
                meters.Timer_VOT_Timer();
            }
            QApplication::processEvents();
            w.grab().save(QStringLiteral("%1/main-%2-tab%3.png").arg(out, base).arg(tab));
        }
    }
    // Ends on china.she and the second tab, then clicks Command_tuoji and grabs the tool-defaults
    // form only if one exists.
    w.skins().attach(QStringLiteral("china.she"));
    w.selectTab(1);
    w.control<QPushButton>(QStringLiteral("Command_tuoji"))->click();
    QApplication::processEvents();
    if (auto *form = meters.toolDefaults())
        form->grab().save(out + QStringLiteral("/Form1_moren.png"));
    return 0;
}
