/*
 * Creates the test program's QApplication once; later calls return early.
 */
#include "testapplication.h"

#include "shell/desktopfont.h"

#include <QApplication>

namespace rx::testsupport {

void ensureApplication()
{
    if (QApplication::instance())
        return;
    // These are static because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "rx500_test";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    shell::applyDesktopFont();
}

} // namespace rx::testsupport
