#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// The signal-conditioner chip's registers and bit fields as far as the
// program uses them. Captions are UTF-8, shown exactly as written.
namespace rx::chip {

namespace reg {
inline constexpr int Identity = 0x00; // reads ConnectedIdentity when the chip answers
inline constexpr int Status = 0x02;
inline constexpr int PressureResult = 0x06;    // 0x06-0x08, decodeSigned24
inline constexpr int TemperatureResult = 0x09; // 0x09-0x0B, decodeSigned24
inline constexpr int DacCode = 0x12;           // 0x12-0x13
inline constexpr int OperatingMode = 0x30;
inline constexpr int OwiExitCommand = 0x61;
inline constexpr int OwiExitTime = 0x62; // n x 50 ms, 0 = for good
inline constexpr int EepromControl = 0x6A;
inline constexpr int SysConfig1 = 0xA1;
inline constexpr int SysConfig2 = 0xA2;
inline constexpr int CurrentExc = 0xA3;
inline constexpr int PchConfig1 = 0xA4;
inline constexpr int PchConfig2 = 0xA5;
inline constexpr int TchConfig = 0xA6;
inline constexpr int ClampHigh = 0xA7;
inline constexpr int ClampLow = 0xA8;
inline constexpr int CalibrationWords = 0xA9; // eight 16-bit words, 0xA9-0xB8
inline constexpr int CalibrationWordCount = 8;
inline constexpr int ScaleOffset = 0xB9;         // 0xB9-0xBB, decodeSigned24, unit 2^-23
inline constexpr int ScaleGain = 0xBC;           // 0xBC-0xBE, unsigned, unit 2^-16
inline constexpr int DacCorrectionOffset = 0xC5; // 0xC5-0xC6
inline constexpr int DacCorrectionGain = 0xC7;   // 0xC7-0xC8
inline constexpr int CalibrationSettings = 0xC9; // 0xC9-0xCE
inline constexpr int Reachability = 0xCF;
inline constexpr int ChipIdentity = 0xD1; // 0xD1-0xD4
inline constexpr int ChipIdentityLength = 4;
inline constexpr int DigitalGain = 0xD7; // bits 7-6; bits 5-0 kept
} // namespace reg

namespace regvalue {
inline constexpr std::uint8_t ConnectedIdentity = 0x81; // 129
inline constexpr std::uint8_t Release = 0x24;           // written to 0x00
inline constexpr std::uint8_t ModeIdle = 0x00;
inline constexpr std::uint8_t ModeContinuous = 0x03;
inline constexpr std::uint8_t ModeArmProgramming = 0x33;
inline constexpr std::uint8_t StartProgramming = 0x2E; // written to 0x6A
inline constexpr std::uint8_t OwiExit = 0x5D;          // written to 0x61
} // namespace regvalue

// Full-scale factor F of the clamp levels per output type. The ratiometric
// target's lists are built with 5 but its levels convert with 5.03.
namespace clampscale {
inline constexpr double CurrentLoop = 24.0;
inline constexpr double Absolute5V = 5.0;
inline constexpr double Ratiometric5V = 5.03;
inline constexpr double Ratiometric5VLists = 5.0;
inline constexpr double Voltage10V = 11.0;
} // namespace clampscale

// Bytes the chip keeps in its EEPROM.
inline constexpr int EepromLowFirst = 0x80, EepromLowLast = 0x84;
inline constexpr int EepromHighFirst = 0xA1, EepromHighLast = 0xD9;
constexpr bool isEepromBacked(int address)
{
    return (address >= EepromLowFirst && address <= EepromLowLast)
           || (address >= EepromHighFirst && address <= EepromHighLast);
}

// Frame captions of the option page, one per register frame.
struct RegisterFrame {
    int address;
    std::string_view caption;
};
std::span<const RegisterFrame> registerFrames();

enum class ControlKind { CheckBox, List };

enum class FieldRole {
    Packed,     // written by the option page pack, read by unpack
    UnpackOnly, // shown by unpack; written by other operations
    Status,     // read-only STATUS bit
};

struct BitField {
    std::string_view control; // the control's name, e.g. "Combo_GAIN_P"
    int address;
    int highBit;
    int lowBit;
    ControlKind kind;
    FieldRole role;
    std::string_view caption; // check-box caption or the list's label; may be empty

    constexpr int width() const { return highBit - lowBit + 1; }
    constexpr int maxValue() const { return (1 << width()) - 1; }
    constexpr std::uint8_t mask() const { return static_cast<std::uint8_t>(maxValue() << lowBit); }
};

// Every field of the option page and the STATUS frame.
std::span<const BitField> optionPageFields();
const BitField *findField(std::string_view control);

// Bits the option page pack always writes as 0.
struct ReservedBits {
    int address;
    std::uint8_t mask;
};
std::span<const ReservedBits> packedReservedBits();

// Registers the option page pack rewrites (0xA1-0xA6).
inline constexpr int PackedFirst = reg::SysConfig1, PackedLast = reg::TchConfig;

// Pressure gain and its code in 0xA4 bits 7-4 (= list index of Combo_GAIN_P).
struct PgaStep {
    int gain;
    int code;
};
inline constexpr std::array<PgaStep, 15> pga_table{{
    {1, 0},
    {2, 1},
    {4, 2},
    {6, 3},
    {8, 4},
    {12, 5},
    {16, 6},
    {24, 7},
    {32, 8},
    {48, 9},
    {64, 10},
    {96, 11},
    {128, 12},
    {192, 13},
    {256, 14},
}};

} // namespace rx::chip
