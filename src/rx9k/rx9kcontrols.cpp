/*
 * Builds the RX-9K control catalogue once from the definition file. Plain controls get first and
 * count 0, and arrays get their own first index and count.
 */
#include "rx9k/rx9kcontrols.h"

namespace rx::rx9k::control {

const rx::control::Catalogue &catalogue()
{
    using rx::control::Entry;
    using Kind = rx::control::Kind;
#define RX_CONTROL(name, kind) Entry{QStringLiteral(#name), Kind::kind, 0, 0},
#define RX_CONTROL_ARRAY(name, kind, first, count) Entry{QStringLiteral(#name), Kind::kind, first, count},
    static const rx::control::Catalogue names{{
#include "rx9k/rx9kcontrols.def"
    }};
#undef RX_CONTROL
#undef RX_CONTROL_ARRAY
    return names;
}

} // namespace rx::rx9k::control
