#pragma once

#include <QString>

namespace rx {
class Prompt;
}

namespace rx::chip {

class OwiAccess;

// The register grid page's single-register actions and the checksum display.
class RegisterCommands {
public:
    RegisterCommands(OwiAccess &owi, Prompt &prompt) : owi_(owi), prompt_(prompt) {}

    // Context-menu entry "写此字节数据": writes ram_image[address] to the chip.
    QString writeRegister(int address);
    // Hidden entry "读此字节数据": shows address and value, "A5:3F"; the image
    // is not changed. A failed read shows "A5:Err". Returns the shown text.
    QString readRegister(int address);
    // The Click of Command_ram_wr ("下载数据"): register 0x30 <- 0.
    QString Command_ram_wr();
    // The Click of Command_CRC ("CRC计算"): shows "CRC:" and the image checksum.
    QString Command_CRC();

    // The text readRegister shows for a reply.
    static QString readText(int address, const QString &reply);

private:
    OwiAccess &owi_;
    Prompt &prompt_;
};

} // namespace rx::chip
