#pragma once

#include <array>
#include <cstdint>

namespace rx::sim {

using ChipRegisters = std::array<std::uint8_t, 256>;

// Addresses the chip model uses by name (the compensation's fields are in
// simcompensation.h).
namespace chipreg {
constexpr int Command = 0x00; // reads 129 in command mode; 0x24 releases
constexpr int Status = 0x02;
constexpr int PressureResult = 0x06;    // 0x06–0x08
constexpr int TemperatureResult = 0x09; // 0x09–0x0B
constexpr int DacHigh = 0x12;
constexpr int DacLow = 0x13;
constexpr int OperatingMode = 0x30;
constexpr int OneWireExit = 0x61;
constexpr int OneWireExitTime = 0x62;
constexpr int Programming = 0x6A;
constexpr int SysConfig1 = 0xA1;
constexpr int SysConfig2 = 0xA2;
constexpr int PressureConfig1 = 0xA4;
constexpr int PressureConfig2 = 0xA5;

constexpr std::uint8_t CommandModeAnswer = 129;
constexpr std::uint8_t ReleaseCode = 0x24;
constexpr std::uint8_t ExitCode = 0x5D;
constexpr std::uint8_t ArmProgramming = 0x33;
constexpr std::uint8_t ContinuousConversion = 0x03;
constexpr std::uint8_t StartProgramming = 0x2E;
} // namespace chipreg

// STATUS bits.
namespace chipstatus {
constexpr std::uint8_t DataReady = 0x01;
constexpr std::uint8_t LoadingEnded = 0x02;
constexpr std::uint8_t CrcError = 0x04;
constexpr std::uint8_t VinShortToGround = 0x08;
constexpr std::uint8_t VinOpen = 0x10;
constexpr std::uint8_t VipShortToGround = 0x20;
constexpr std::uint8_t VipOpen = 0x40;
} // namespace chipstatus

// The 62 EEPROM-backed addresses in the order the image checksum takes them:
// 0xA1–0xD9, then 0x80–0x84.
constexpr int eepromSize = 62;
std::array<int, eepromSize> eepromAddresses();
bool isEepromBacked(int address);

// The chip's own checksum: CRC-16, generator 0xC003, start 0, MSB first,
// no reflection, no final inversion.
std::uint16_t chipCrc16(const std::uint8_t *bytes, int count);

// A 24-bit two's-complement value, most significant byte first.
void putSigned24(ChipRegisters &r, int address, int value);

} // namespace rx::sim
