#pragma once

#include "view/controlnames.h"

// The names of the controls every board window has (boardcontrols.def).
namespace rx::boardwindow::control {

#define RX_CONTROL(name, kind) inline const QString name = QStringLiteral(#name);
#include "boardwindow/boardcontrols.def"
#undef RX_CONTROL

} // namespace rx::boardwindow::control
