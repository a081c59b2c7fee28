/*
 * Chooses the application font. It takes the first Chinese family from a fixed list that is
 * installed. It then checks by rendering whether that family draws the shown symbols. If it does
 * not, the first installed symbol family that draws them all is put in front of it. The size is
 * set to the designed points in every case, even when no Chinese family is installed.
 */
#include "shell/desktopfont.h"

#include "shell/designgrid.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

namespace rx::shell {

namespace {

// A character is drawn when rendering it leaves ink: a font can list a
// character and still have an empty glyph for it.
bool drawsCharacter(const QFont &font, char32_t c)
{
    // The character is drawn at 20 points in black on a white 48 by 48 image, and any pixel with
    // gray below 200 counts as ink.
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont f = font;
        f.setPointSizeF(20);
        painter.setFont(f);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUcs4(&c, 1));
    }
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qGray(line[x]) < 200)
                return true;
    }
    return false;
}

} // namespace

bool drawsEvery(const QFont &font, const QString &text)
{
    // Spaces are skipped because they never leave ink.
    for (char32_t c : text.toUcs4()) {
        if (QChar::isSpace(c))
            continue;
        if (!drawsCharacter(font, c))
            return false;
    }
    return true;
}

void applyDesktopFont()
{
    static const char *const chinese[] = {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei",
                                          "WenQuanYi Zen Hei", "Droid Sans Fallback"};
    static const char *const symbolFamilies[] = {"Noto Sans", "DejaVu Sans", "Liberation Sans", "FreeSans"};
    const QStringList installed = QFontDatabase::families();
    QFont font = QApplication::font();
    QStringList families;
    for (const char *name : chinese) {
        // Only the first installed family from the list is used.
        if (installed.contains(QString::fromLatin1(name))) {
            families << QString::fromLatin1(name);
            break;
        }
    }
    // The symbol check runs only when a Chinese family was found; otherwise the application font
    // keeps its families.
    if (!families.isEmpty()) {
        QFont probe = font;
        probe.setFamilies(families);
        if (!drawsEvery(probe, shownSymbols)) {
            for (const char *name : symbolFamilies) {
                const QString family = QString::fromLatin1(name);
                if (installed.contains(family) && drawsEvery(QFont(family), shownSymbols)) {
                    // The symbol family goes in front, so its glyphs are used for the symbols and
                    // the Chinese family is used for the rest.
                    families.prepend(family);
                    break;
                }
            }
        }
        font.setFamilies(families);
    }
    // The designed size is applied even when no family changed.
    font.setPointSizeF(design::fontPoints);
    QApplication::setFont(font);
}

} // namespace rx::shell
