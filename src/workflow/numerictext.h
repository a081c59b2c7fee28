#pragma once

#include <QString>

#include <optional>

// Step fields hold texts; this is how they are read and written.
namespace rx::workflow {

// The leading number of a text: blanks, sign, digits, fraction, exponent.
// A text without a leading number, or one too large for a double, counts as 0.
double numericValue(const QString &text);

// A whole text that is a finite number (blanks around it allowed), or nothing:
// meter replies are taken only when they are a number through and through.
std::optional<double> wholeNumber(const QString &text);

// Fixed-point text with `decimals` places ("0.000"); never "-0.000".
QString fixedText(double value, int decimals);

} // namespace rx::workflow
