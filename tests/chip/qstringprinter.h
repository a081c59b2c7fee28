#pragma once

#include <QString>

#include <ostream>

// Lets failed expectations show texts instead of raw UTF-16 bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
