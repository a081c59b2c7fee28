/*
 * Reads step-field texts as numbers and writes numbers back as fixed-point text. numericValue
 * accepts a leading number, while wholeNumber accepts only a whole finite text.
 */
#include "workflow/numerictext.h"

#include "codecs/codecs.h"

#include <cmath>

namespace rx::workflow {

double numericValue(const QString &text)
{
    const double value = codecs::leadingNumber(text);
    return std::isfinite(value) ? value : 0.0;
}

std::optional<double> wholeNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString fixedText(double value, int decimals)
{
    QString out = QString::number(value, 'f', decimals);
    // Drops the sign when everything after it is zeros and dots. For example, -0.0001 at 3 places
    // gives "-0.000"; its rest "0.000" counts 4 zeros plus 1 dot, which equals the size 6 minus 1,
    // so "0.000" is returned.
    if (out.startsWith(u'-') && out.mid(1).count(u'0') + out.mid(1).count(u'.') == out.size() - 1)
        out.remove(0, 1);
    return out;
}

} // namespace rx::workflow
