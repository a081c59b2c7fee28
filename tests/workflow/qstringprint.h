#pragma once

#include <QString>

#include <ostream>

// Failed expectations show texts, not UTF-16 bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
