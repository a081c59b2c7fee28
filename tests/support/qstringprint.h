#pragma once

#include <QString>

#include <ostream>

// Failed expectations show texts, not UTF-16 bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
