#include "meters/meterformat.h"

#include "link/commands.h"

#include <cmath>

namespace rx::meters {

namespace {

QString fixed3(double v)
{
    QString s = QString::number(v, 'f', 3);
    if (s == QLatin1String("-0.000"))
        s = QStringLiteral("0.000"); // a reading a hair below zero is zero on the display
    return s;
}

} // namespace

std::optional<double> replyNumber(const QString &reply)
{
    bool ok = false;
    const double v = reply.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString threeDecimals(const QString &reply)
{
    const auto v = replyNumber(reply);
    return v ? fixed3(*v) : reply;
}

MeterDisplay voltmeterDisplay(const QString &reply)
{
    if (reply == cmd::Err)
        return {cmd::Err, cmd::Err};
    const QString shown = threeDecimals(reply);
    return {shown, shown + QStringLiteral("V")};
}

MeterDisplay ammeterDisplay(const QString &reply)
{
    if (reply == cmd::Err)
        return {cmd::Err, cmd::Err};
    QString shown = reply;
    // The limits apply to the value the adapter sent, not to its rounded
    // text: 0.0104 is above the lower limit and 30.0004 above the upper.
    if (const auto v = replyNumber(reply)) {
        if (*v <= 0.01)
            shown = QStringLiteral("0.000");
        else if (*v > 30)
            shown = QStringLiteral("err");
        else
            shown = fixed3(*v);
    }
    return {shown, shown + QStringLiteral("mA")};
}

} // namespace rx::meters
