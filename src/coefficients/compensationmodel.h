#pragma once

#include <array>
#include <cstdint>
#include <span>

// The chip's compensation, as the calculation library fits it and the chip
// applies it (steps 1–7 of the bench model): from a raw pressure conversion
// and the chip temperature to the output DAC code. Pure functions only, so
// the library's tests and the program share one definition. The simulated
// chip keeps a table of its own (sim/simcompensation.h); tests/sim holds the
// two against each other.
namespace rx::coefficients {

inline constexpr double kReferenceTemperature = 25.0; // °C, where dT = 0

// The fitted coefficients in their own units (not register codes).
// K3 is the program's "coefficient 9".
struct CompensationCoefficients {
    double offset = 0;
    double CT1 = 0;
    double CT2 = 0;
    double gain = 0;
    double STC1 = 0;
    double STC2 = 0;
    double KS = 0;
    double K3 = 0;
    bool operator==(const CompensationCoefficients &) const = default;
};

// Where each coefficient lives and how it is scaled: register value =
// coefficient · scale as 16-bit, most significant byte at `address`.
// Gain is unsigned (the program accepts 0…2 at scale 2^15); the rest are
// two's complement.
struct CoefficientSlot {
    std::uint8_t address;
    double scale;
    bool isSigned;
};
inline constexpr CoefficientSlot kOffsetSlot{0xA9, 32768.0, true};
inline constexpr CoefficientSlot kCT1Slot{0xAB, 4194304.0, true};
inline constexpr CoefficientSlot kCT2Slot{0xAD, 536870912.0, true};
inline constexpr CoefficientSlot kGainSlot{0xAF, 32768.0, false};
inline constexpr CoefficientSlot kSTC1Slot{0xB1, 4194304.0, true};
inline constexpr CoefficientSlot kSTC2Slot{0xB3, 536870912.0, true};
inline constexpr CoefficientSlot kKSSlot{0xB5, 32768.0, true};
inline constexpr CoefficientSlot kK3Slot{0xB7, 65536.0, true};
inline constexpr std::uint8_t kOutputOffsetRegister = 0xCE; // OS · 128

// Step 1: the normalised reading X = 2^n · (1 + S) · (raw − OFF) / 2^23.
double normalisedReading(int gainShift, double fineGain, double digitalOffset, double raw);

// Steps 2–4: y = OS + u + KS·u² + K3·u³ with
// u = gain·(1 + STC1·dT + STC2·dT²) · (X − (offset + CT1·dT + CT2·dT²)),
// dT = temperature − referenceTemperature.
double compensatedOutput(const CompensationCoefficients &c, double outputOffset, double X, double temperature,
                         double referenceTemperature = kReferenceTemperature);

// Everything the compensation reads from the chip's registers, decoded.
struct CompensationRegisters {
    int gainShift = 0;                     // n: 0xD7 bits 7–6
    double fineGain = 0;                   // S: signed 0xCC–0xCD / 2^16
    double digitalOffset = 0;              // OFF: signed 24-bit 0xC9–0xCB, ADC counts
    CompensationCoefficients coefficients; // 0xA9–0xB8
    double outputOffset = 0;               // OS: 0xCE / 128
    double scaleOffset = 0;                // 0xB9–0xBB / 2^23, 0x800000 reading as +1
    double scaleFactor = 1;                // unsigned 0xBC–0xBE / 2^16
    int clampHigh = 0;                     // h: 0xA7
    int clampLow = 0;                      // l: 0xA8
    int dacOffset = 0;                     // o: signed 0xC5–0xC6
    int dacGain = 0;                       // g: signed 0xC7–0xC8
};

// `registers` is indexed by register address, 0x00–0xFF (a longer image
// passes its first 256 bytes with .first<256>()).
CompensationRegisters decodeCompensationRegisters(std::span<const std::uint8_t, 256> registers);

// The intermediate values of one conversion, for inspection and display.
struct CompensationStages {
    double X = 0;           // step 1
    double y = 0;           // steps 2–4, the compensated output (full scale 1)
    double z = 0;           // step 5, after range scaling
    double clamped = 0;     // step 6
    double nominalCode = 0; // step 7, N = clamped · 65536
    double dacCode = 0;     // step 7, corrected code limited to 0–65535 (not rounded)
};

// Steps 1–7 for one raw pressure conversion at a chip temperature in °C.
CompensationStages compensate(const CompensationRegisters &registers, double raw, double temperature);

} // namespace rx::coefficients
