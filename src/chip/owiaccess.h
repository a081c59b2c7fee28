#pragma once

#include "chip/ramimage.h"

#include <QString>

#include <optional>
#include <vector>

namespace rx {
class AdapterLink;
}

namespace rx::chip {

// Register traffic with the chip through the adapter's one-wire relay. Every
// write sends bytes taken from the register image; every read stores the
// chip's answer into it.
class OwiAccess {
public:
    // Read time-outs the callers use.
    static constexpr int pageReadMs = 500;   // register pages and workflows
    static constexpr int pollReadMs = 350;   // read-back and polling
    static constexpr int boardReadMs = 100;  // board data reads
    static constexpr int writeMs = 400;

    OwiAccess(AdapterLink &link, RamImage &image) : link_(link), image_(image) {}

    // Sends ram_image[adder .. adder + num] to the chip: "OWIW-" + adder + "-" +
    // num + "-" + each byte in upper-case hexadecimal. `adder` is hexadecimal
    // text in any case. Returns the adapter's reply.
    QString OWI_WRITE(const QString &adder, int num);

    // "OWIR-aa-nn": reads `count` registers from `address`. Unless the reply is
    // "Err", each blank-separated piece that is a byte is stored at
    // ram_image[address + k]; a short reply leaves the rest unchanged.
    QString readRegisters(int address, int count, int timeoutMs);
    // The same without touching the image: the byte values, or nothing on
    // "Err" or when the reply does not hold `count` bytes.
    std::optional<std::vector<int>> peekRegisters(int address, int count, int timeoutMs);

    // Parses a relay reply into byte values; pieces that are not 0-255 read as nothing.
    static std::vector<std::optional<int>> parseBytes(const QString &reply);
    static QString readCommand(int address, int count);

    RamImage &image() { return image_; }
    AdapterLink &link() { return link_; }

private:
    AdapterLink &link_;
    RamImage &image_;
};

} // namespace rx::chip
