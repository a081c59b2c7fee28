#pragma once

#include "view/controlnames.h"

// The names of the RX-40M board window's controls and timers. Operations
// address the window by these names; a test checks that each names exactly
// one control of its kind in the window the program builds.
namespace rx::rx40m::control {

using rx::control::element;

#define RX_CONTROL(name, kind) inline const QString name = QStringLiteral(#name);
#define RX_CONTROL_ARRAY(name, kind, first, count) inline const QString name = QStringLiteral(#name);
#define RX_CONTROL_SPARSE(name, kind, ...) inline const QString name = QStringLiteral(#name);
#include "rx40m/rx40mcontrols.def"
#undef RX_CONTROL
#undef RX_CONTROL_ARRAY
#undef RX_CONTROL_SPARSE

// The text box of the data item at a board address.
inline QString item(int address)
{
    return element(Text_9k_data, address);
}
// Collect button k (0-3).
inline QString collect(int k)
{
    return element(Command_rx9k_cj, k);
}

const rx::control::Catalogue &catalogue();

} // namespace rx::rx40m::control
