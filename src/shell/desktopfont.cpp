#include "shell/desktopfont.h"

#include "shell/designgrid.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace rx::shell {

void applyDesktopFont()
{
    static const char *const preferred[] = {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei",
                                            "WenQuanYi Zen Hei", "Droid Sans Fallback"};
    const QStringList families = QFontDatabase::families();
    QFont font = QApplication::font();
    for (const char *name : preferred) {
        if (families.contains(QString::fromLatin1(name))) {
            font.setFamily(QString::fromLatin1(name));
            break;
        }
    }
    font.setPointSizeF(design::fontPoints);
    QApplication::setFont(font);
}

} // namespace rx::shell
