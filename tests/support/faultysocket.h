#pragma once

#include "sim/simboard.h"

#include <cstdint>
#include <map>

namespace rx::testsupport {

// Whatever sits on the board socket (the chip by default), behind a socket
// that spoils chosen register traffic. Everything not spoiled passes through.
class FaultySocket final : public sim::SimBoard {
public:
    explicit FaultySocket(sim::SimBoard &device) : device_(device) {}

    std::map<int, int> failingReads;         // first address -> reads still to go unanswered
    std::map<int, int> bentReads;            // first address -> reads still to come back first byte + 1
    std::map<int, std::uint8_t> fixedValues; // address -> the value it always reads
    std::map<int, int> refusedWrites;        // first address -> writes still to be refused

    void powerOn(sim::OutputMode mode, qint64 now) override { device_.powerOn(mode, now); }
    void powerOff(qint64 now) override { device_.powerOff(now); }
    bool activate(const QByteArray &command, qint64 now) override { return device_.activate(command, now); }
    void setEngineeringMode(bool on, qint64 now) override { device_.setEngineeringMode(on, now); }
    void oneWireStart(qint64 now) override { device_.oneWireStart(now); }
    std::optional<std::vector<std::uint8_t>> readRegisters(int address, int count, qint64 now) override;
    bool writeRegisters(int address, const std::vector<std::uint8_t> &bytes, qint64 now) override;
    double output(qint64 now) override { return device_.output(now); }

private:
    static bool takeOne(std::map<int, int> &spoils, int address);

    sim::SimBoard &device_;
};

} // namespace rx::testsupport
