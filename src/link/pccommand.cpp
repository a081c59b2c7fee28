/*
 * Rewrites a dash-separated command into the adapter's parameter-letter form, reading each field
 * as hexadecimal and writing it back in decimal.
 */
#include "link/pccommand.h"

#include <QStringList>

namespace rx {

namespace {

// Leading hexadecimal digits, as the adapter's own parser reads a field.
qint64 leadingHex(const QString &field)
{
    qint64 value = 0;
    int digits = 0;
    for (QChar c : field.trimmed()) {
        const char16_t u = c.toUpper().unicode();
        int d;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        else
            break;
        // At most eight digits are taken; a ninth digit and anything after it are ignored.
        if (digits++ >= 8)
            break;
        value = value * 16 + d;
    }
    return value;
}

} // namespace

QString dashToWire(const QString &dashForm)
{
    static const char *const letters[] = {"A=", "N=", "D=", "E=", "F=", "G="};
    const QStringList pieces = dashForm.split(QLatin1Char('-'));
    QString wire = pieces.first();
    // Without a dash the text comes back unchanged; "X-ff--1" becomes "XA=255N=0D=1".
    for (int i = 1; i < pieces.size() && i <= 6; ++i)
        wire += QLatin1String(letters[i - 1]) + QString::number(leadingHex(pieces[i]));
    return wire;
}

} // namespace rx
