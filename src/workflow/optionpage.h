#pragma once

#include <QString>

#include <cstdint>

namespace rx::chip {
class OwiAccess;
class RamImage;
} // namespace rx::chip

namespace rx::workflow {

class WorkflowView;

// The option page as the workflow uses it, through the view.
namespace optionpage {

// The Click of Command_gengxin_ram: packs the option page's fields into image
// bytes 0xA1-0xA6, refreshes the grid and writes 0 into register 0x30. None
// of the packed bytes is sent.
void pack(WorkflowView &view, chip::OwiAccess &owi);

// The Click of Command_ram_xuxiang, as far as the workflow's controls go:
// every option-page field the view knows shows the image, its step twin
// follows, the labels that follow the twins are updated, and the clamp boxes
// show the image's clamp levels at the active target's scale.
void unpack(WorkflowView &view, const chip::RamImage &image);

// Selects `index` in a list and in its twin on the other side, as the
// selection change of either does.
void selectWithTwin(WorkflowView &view, const QString &list, int index);

} // namespace optionpage

// Register work the steps share.
namespace regwork {

// Register 0x30 <- value, through the image.
void setOperatingMode(chip::OwiAccess &owi, std::uint8_t mode);
// Image bytes [address, address + count) <- 0, written in one request (count 1-4).
void writeZeros(chip::OwiAccess &owi, int address, int count);
// Sets bits in an image byte and writes it.
void setBits(chip::OwiAccess &owi, int address, std::uint8_t bits);
// Writes 0x5D to 0x61 (the chip leaves command mode for the time in 0x62) and
// clears the image byte again, so no later write repeats the command.
void leaveCommandMode(chip::OwiAccess &owi);
// Register 0x00 read with `timeoutMs` gives "129": the chip is in its command mode.
bool inCommandMode(chip::OwiAccess &owi, int timeoutMs);

} // namespace regwork

} // namespace rx::workflow
