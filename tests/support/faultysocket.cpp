/*
 * Wraps a simulated board and spoils chosen register traffic by spending per-address counters
 * before or after passing calls through.
 */
#include "faultysocket.h"

namespace rx::testsupport {

bool FaultySocket::takeOne(std::map<int, int> &spoils, int address)
{
    const auto it = spoils.find(address);
    // Keyed by the call's first address; a count of zero or less means nothing is spoiled.
    if (it == spoils.end() || it->second <= 0)
        return false;
    --it->second;
    return true;
}

std::optional<std::vector<std::uint8_t>> FaultySocket::readRegisters(int address, int count, qint64 now)
{
    if (takeOne(failingReads, address))
        return std::nullopt;
    auto bytes = device_.readRegisters(address, count, now);
    if (!bytes)
        return bytes;
    // fixedValues applies to every covered address: a 3-byte read at 10 overrides whichever of 10,
    // 11 and 12 have entries.
    for (int k = 0; k < static_cast<int>(bytes->size()); ++k) {
        if (const auto f = fixedValues.find(address + k); f != fixedValues.end())
            (*bytes)[k] = f->second;
    }
    // The bend is applied after any fixed values, so it can turn a fixed value into that value
    // plus one.
    if (!bytes->empty() && takeOne(bentReads, address))
        (*bytes)[0] = static_cast<std::uint8_t>((*bytes)[0] + 1);
    return bytes;
}

bool FaultySocket::writeRegisters(int address, const std::vector<std::uint8_t> &bytes, qint64 now)
{
    if (takeOne(refusedWrites, address))
        return false;
    return device_.writeRegisters(address, bytes, now);
}

} // namespace rx::testsupport
