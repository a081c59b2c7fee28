/*
 * Reads four identity bytes from the chip through peekRegisters and joins them as hexadecimal
 * text, or returns an empty string when the read fails.
 */
#include "verification/chipidentity.h"

#include "chip/owiaccess.h"

namespace rx::verification {

namespace {
constexpr int kIdentityFirst = 0xD1;
constexpr int kIdentityBytes = 4;
} // namespace

QString readChipId(chip::OwiAccess &owi)
{
    const auto bytes = owi.peekRegisters(kIdentityFirst, kIdentityBytes, chip::OwiAccess::pageReadMs);
    if (!bytes)
        return {};
    QString id;
    for (int b : *bytes)
        id += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return id;
}

} // namespace rx::verification
