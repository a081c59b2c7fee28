#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace rx::frame {

constexpr char requestStart = '}';
constexpr char requestEnd = 1;
constexpr char replyStart = '{';
constexpr char replyEnd = '}';

// "}" + command + byte 1, each byte i sent as code + i + key. No value when a
// byte would leave 0-255 (or the command is not 8-bit text).
std::optional<QByteArray> scrambleRequest(const QString &command, int key);

// Exclusive-or of every character of a reply frame but the last three, as two
// upper-case hexadecimal digits. Empty for a frame shorter than three characters.
QString PARITY_XORB(const QByteArray &ckeck_text);

} // namespace rx::frame
