#pragma once

#include "view/controlnames.h"

// The names of the RX-9K board window's controls and timers. A test checks
// that each names exactly one control of its kind in the window the program
// builds.
namespace rx::rx9k::control {

using rx::control::element;

#define RX_CONTROL(name, kind) inline const QString name = QStringLiteral(#name);
#define RX_CONTROL_ARRAY(name, kind, first, count) inline const QString name = QStringLiteral(#name);
#include "rx9k/rx9kcontrols.def"
#undef RX_CONTROL
#undef RX_CONTROL_ARRAY

// The text box of data item `index` (not a board address in this window).
inline QString item(int index)
{
    return element(Text_9k_data, index);
}
// Collect button k (0-4).
inline QString collect(int k)
{
    return element(Command_rx9k_cj, k);
}

const rx::control::Catalogue &catalogue();

} // namespace rx::rx9k::control
