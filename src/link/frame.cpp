/*
 * Turns a command into the scrambled request frame the adapter reads, and computes the two
 * hexadecimal check digits that close a reply frame, which the reply decoder compares with the
 * digits it received.
 */
#include "link/frame.h"

namespace rx::frame {

std::optional<QByteArray> scrambleRequest(const QString &command, int key)
{
    QByteArray plain;
    plain.reserve(command.size() + 2);
    plain.append(requestStart);
    for (QChar c : command) {
        if (c.unicode() > 0xFF)
            return std::nullopt;
        plain.append(static_cast<char>(c.unicode()));
    }
    plain.append(requestEnd);

    QByteArray sent(plain.size(), 0);
    for (int i = 0; i < plain.size(); ++i) {
        // Each byte is offset by its position plus the key: for key 2 the frame of "AB" is 125,
        // 65, 66, 1 in plain and 127, 68, 70, 6 as sent.
        const int value = static_cast<unsigned char>(plain[i]) + i + key;
        if (value > 255 || value < 0)
            return std::nullopt;
        sent[i] = static_cast<char>(value);
    }
    return sent;
}

QString PARITY_XORB(const QByteArray &ckeck_text)
{
    if (ckeck_text.size() < 3)
        return {};
    unsigned x = static_cast<unsigned char>(ckeck_text[0]);
    for (int i = 1; i < ckeck_text.size() - 3; ++i)
        x ^= static_cast<unsigned char>(ckeck_text[i]);
    return QStringLiteral("%1").arg(x, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace rx::frame
