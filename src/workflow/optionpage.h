#pragma once

#include "view/memoryoperatorview.h"
#include "view/operatorview.h"

#include <QString>

namespace rx::chip {
class OwiAccess;
class RamImage;
} // namespace rx::chip

// The register option page, the one implementation the window, the command
// line and the workflow share: it works on the page's controls through the
// operator view, whether they are widgets or plain data.
namespace rx::workflow::optionpage {

// Start-up: every option list and its step twins filled, with their first
// selection.
void fillLists(OperatorView &view);

// A view without a window gets the lists as the window has them after
// start-up, and its option page shows `image` at every refresh.
void attachTo(MemoryOperatorView &view, const chip::RamImage &image);

// Packs the page's fields into image bytes 0xA1-0xA6 (nothing is sent).
void packIntoImage(const OperatorView &view, chip::RamImage &image);

// The Click of Command_gengxin_ram: packs the page into the image, refreshes
// the grid and writes 0 into register 0x30. None of the packed bytes is sent.
void download(OperatorView &view, chip::OwiAccess &owi);

// The Click of Command_ram_xuxiang: every field shows the image and its step
// twin follows; the one-wire exit time, the clamp boxes of step 6 and of the
// page at the active target's scale, the scaling read-outs, and the labels
// that follow the twins.
void unpack(OperatorView &view, const chip::RamImage &image);

// Selects `index` in a list and in its twin on the other side, as the
// selection change of either does.
void selectWithTwin(OperatorView &view, const QString &list, int index);

} // namespace rx::workflow::optionpage
