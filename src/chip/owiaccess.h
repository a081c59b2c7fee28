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
    static constexpr int pageReadMs = 500;  // register pages and workflows
    static constexpr int pollReadMs = 350;  // read-back and polling
    static constexpr int boardReadMs = 100; // board data reads
    static constexpr int writeMs = 400;

    OwiAccess(AdapterLink &link, RamImage &image) : link_(link), image_(image) {}

    // Sends ram_image[adder .. adder + num] to the chip: "OWIW-" + adder + "-" +
    // num + "-" + each byte in upper-case hexadecimal. `adder` is hexadecimal
    // text in any case. Returns the adapter's reply.
    QString OWI_WRITE(const QString &adder, int num);

    // Writes answered "Err" (or refused) since the last reset: an operation
    // that must not go on after a lost write resets it when it starts.
    int failedWrites() const { return failedWrites_; }
    void resetFailedWrites() { failedWrites_ = 0; }

    // "OWIR-aa-nn": reads `count` registers from `address` into
    // ram_image[address ..]. A reply that does not hold exactly `count` byte
    // values is a failed read like "Err": the image keeps every byte and the
    // result is "Err". Otherwise the result is the adapter's reply.
    QString readRegisters(int address, int count, int timeoutMs);
    // The same without touching the image: the byte values, or nothing on
    // "Err" or when the reply does not hold exactly `count` bytes.
    std::optional<std::vector<int>> peekRegisters(int address, int count, int timeoutMs);

    // Parses a relay reply into byte values; pieces that are not 0-255 read as nothing.
    static std::vector<std::optional<int>> parseBytes(const QString &reply);
    // The byte values of a read reply that holds exactly `count` of them, each
    // 0-255; nothing for "Err", a short or long reply, or a piece that is no byte.
    static std::optional<std::vector<int>> exactBytes(const QString &reply, int count);
    static QString readCommand(int address, int count);

    RamImage &image() { return image_; }
    AdapterLink &link() { return link_; }

private:
    AdapterLink &link_;
    RamImage &image_;
    int failedWrites_ = 0;
};

} // namespace rx::chip
