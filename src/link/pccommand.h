#pragma once

#include <QString>

namespace rx {

// Dash form to the adapter's parameter-letter form: OWIR-80-03 -> OWIRA=128N=3.
// Fields are hexadecimal (an empty field is 0); fields past the sixth are dropped.
QString dashToWire(const QString &dashForm);

} // namespace rx
