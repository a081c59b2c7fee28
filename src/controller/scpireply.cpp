/*
 * Turns one trimmed reply line into a number, a state or an error code, each returning an empty
 * optional when the text does not fit its exact form.
 */
#include "controller/scpireply.h"

#include <QRegularExpression>

#include <cmath>

namespace rx::controller {

std::optional<double> parseScpiNumber(const QByteArray &reply)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString text = QString::fromLatin1(reply.trimmed());
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // SCPI answers 9.91E37 for "not a number" and 9.9E37 for an overload.
    constexpr double scpiSpecial = 9.9e37;
    // Both 9.91E37 and -9.9E37 have a magnitude of at least 9.9e37, so both read as nothing.
    if (!ok || !std::isfinite(value) || std::fabs(value) >= scpiSpecial)
        return std::nullopt;
    return value;
}

std::optional<bool> parseScpiBool(const QByteArray &reply)
{
    const QByteArray text = reply.trimmed().toUpper();
    if (text == "1" || text == "+1" || text == "ON")
        return true;
    if (text == "0" || text == "+0" || text == "OFF")
        return false;
    return std::nullopt;
}

std::optional<int> parseScpiErrorCode(const QByteArray &reply)
{
    // For -222,"Data out of range" group 1 holds -222; the limit of six digits keeps toInt within
    // int.
    static const QRegularExpression entry(QStringLiteral("^([+-]?\\d{1,6})\\s*(,.*)?$"));
    const auto m = entry.match(QString::fromLatin1(reply.trimmed()));
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

} // namespace rx::controller
