#pragma once

#include <QByteArray>

#include <optional>

namespace rx::controller {

// Reading a controller's reply line. A reply that holds no number is a
// failure, never 0: "Err", an empty line and garbage all read as nothing.

// A decimal number alone on the line (surrounding blanks allowed): "12.5",
// "+1.25E+01", "-3". SCPI's not-a-number and overload values (9.91E37, 9.9E37)
// and anything beyond them are no measurement and read as nothing.
std::optional<double> parseScpiNumber(const QByteArray &reply);

// A state: "1"/"0" (also "+1"/"+0") or "ON"/"OFF". Anything else reads as nothing.
std::optional<bool> parseScpiBool(const QByteArray &reply);

// The error code of an error-queue entry (0,"No error"; -222,"Data out of range"); nothing when
// the reply is no such entry.
std::optional<int> parseScpiErrorCode(const QByteArray &reply);

} // namespace rx::controller
