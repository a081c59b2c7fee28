/*
 * Builds, once, a static catalogue from rx40mcontrols.def: plain entries get first and count 0,
 * array entries carry their first index and count, and sparse entries carry their listed indices.
 */
#include "rx40m/rx40mcontrols.h"

namespace rx::rx40m::control {

const rx::control::Catalogue &catalogue()
{
    using rx::control::Entry;
    using Kind = rx::control::Kind;
#define RX_CONTROL(name, kind) Entry{QStringLiteral(#name), Kind::kind, 0, 0},
#define RX_CONTROL_ARRAY(name, kind, first, count) Entry{QStringLiteral(#name), Kind::kind, first, count},
#define RX_CONTROL_SPARSE(name, kind, ...) Entry{QStringLiteral(#name), Kind::kind, 0, 0, {__VA_ARGS__}},
    static const rx::control::Catalogue names{{
#include "rx40m/rx40mcontrols.def"
    }};
#undef RX_CONTROL
#undef RX_CONTROL_ARRAY
#undef RX_CONTROL_SPARSE
    return names;
}

} // namespace rx::rx40m::control
