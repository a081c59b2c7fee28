#pragma once

#include <QString>

namespace rx::chip {
class OwiAccess;
}

namespace rx::verification {

// The chip's identity (ChipID, eight upper-case hexadecimal digits) as the
// chip holds it in 0xD1–0xD4, read without touching the register image;
// empty when the chip does not answer with all four bytes.
QString readChipId(chip::OwiAccess &owi);

} // namespace rx::verification
