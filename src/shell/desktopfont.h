#pragma once

#include <QString>

class QFont;

namespace rx::shell {

// Characters beside the Chinese captions that the programs show ("25.0℃").
inline const QString shownSymbols = QStringLiteral("℃°±×²³√Σ≤→←↓–—…·");

// Gives the application a font that has the Chinese captions, at the
// designed 9 points, when one is installed. A Chinese family that claims a
// shown symbol but draws it blank (WenQuanYi Micro Hei and "℃") gets a
// family in front of it that draws the symbols.
void applyDesktopFont();

// True when the font draws something for every character of the text
// (spaces aside), fallback families included.
bool drawsEvery(const QFont &font, const QString &text);

} // namespace rx::shell
