// The program's coefficient encoders against the simulated chip's own
// register table: what the program writes must be what the chip reads. The
// chip states its table independently, so a wrong address, width, sign or
// scale on either side fails here (and as a missed target on the bench)
// instead of agreeing with itself.
#include "coefficients/coefficientsearch.h"
#include "coefficients/compensationmodel.h"
#include "coefficients/gainshift.h"
#include "coefficients/rangescaling.h"
#include "sim/simcompensation.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace rx::sim::testing {
namespace {

namespace program = rx::coefficients;
using Blocks = std::vector<program::RegisterBlock>;

// Copies each block's bytes to consecutive addresses in r, wrapping with & 0xFF, so a 3-byte block
// at 0xFE fills 0xFE, 0xFF and then 0x00. A later block overwrites an earlier one wherever their
// addresses overlap. Addresses no block touches keep their value from r, which is
// value-initialised when no image is passed.
ChipRegisters registersFrom(const Blocks &blocks, ChipRegisters r = {})
{
    for (const program::RegisterBlock &b : blocks)
        for (std::size_t k = 0; k < b.bytes.size(); ++k)
            r[(b.address + k) & 0xFF] = b.bytes[k];
    return r;
}

// ---- the program's encoders, one quantity at a time -------------------------

std::function<Blocks()> coefficient(double program::CompensationCoefficients::*member, double value)
{
    // The value is captured by copy. Only the given member differs from a default
    // CompensationCoefficients, and the output offset byte is 0, so a field that reads wrong
    // points at that member's encoding.
    return [=] {
        program::CompensationCoefficients c;
        c.*member = value;
        return program::coefficientRegisterBlocks(c, 0);
    };
}

std::function<Blocks()> outputOffsetByte(int byte)
{
    // Default coefficients with only the output offset byte set; the cases below expect byte 64 to
    // read as 0.5 and byte 127 as 127/128.
    return [=] { return program::coefficientRegisterBlocks({}, byte); };
}

// imageD7's bits 5–0 are the maker's; the chip must read n past them.
std::function<Blocks()> gainShift(int n, double S, double OFF)
{
    return [=] {
        // Passing 0x3F sets all six of the maker's bits, so a chip read of n that does not skip
        // them is off by far more than the tolerance.
        const auto r = program::gainShiftRegisters({n, S, OFF}, 0x3F);
        return Blocks{r.shift, r.digitalOffset, r.fineGain};
    };
}

std::function<Blocks()> rangeScaling(double offset, double factor)
{
    return [=] {
        // rangeScalingBlocks returns its own container, which is copied into a Blocks vector.
        const auto r = program::rangeScalingBlocks({offset, factor});
        return Blocks(r.begin(), r.end());
    };
}

// name is used both as the gtest case name and in printouts; value is what the chip's decode of
// chipField must give back.
struct FieldCase {
    const char *name;
    std::function<Blocks()> programEncoder;
    RegisterField chipField;
    double value;
};

// Makes gtest print a failing case by its name instead of the bytes of its members.
void PrintTo(const FieldCase &c, std::ostream *os)
{
    *os << c.name;
}

class CompensationTable : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CompensationTable, WhatTheProgramWritesIsWhatTheChipReads)
{
    const FieldCase &c = GetParam();
    const ChipRegisters r = registersFrom(c.programEncoder());
    // Within half a step of the chip's own scale: a wrong scale, address or
    // sign on either side is off by far more.
    EXPECT_NEAR(fieldValue(r, c.chipField), c.value, 0.5 / c.chipField.scale + 1e-12);
}

using C = program::CompensationCoefficients;
namespace f = compfield;

// Each signed field has one negative and one positive case, and several fields also have their
// largest or smallest code: gain 65535/32768, output offset 127/128, scale offset -2^-23. Names
// are also test names, so they hold only letters and digits.
const FieldCase kFields[] = {
    {"offsetNegative", coefficient(&C::offset, -0.75), f::Offset, -0.75},
    {"offsetPositive", coefficient(&C::offset, 0.3), f::Offset, 0.3},
    {"CT1Negative", coefficient(&C::CT1, -0.0078), f::CT1, -0.0078},
    {"CT1Positive", coefficient(&C::CT1, 0.00053), f::CT1, 0.00053},
    {"CT2Negative", coefficient(&C::CT2, -0.00006), f::CT2, -0.00006},
    {"CT2Positive", coefficient(&C::CT2, 0.000021), f::CT2, 0.000021},
    {"gainBelowOne", coefficient(&C::gain, 0.6), f::Gain, 0.6},
    {"gainAboveOne", coefficient(&C::gain, 1.75), f::Gain, 1.75},
    {"gainLargestCode", coefficient(&C::gain, 65535.0 / 32768.0), f::Gain, 65535.0 / 32768.0},
    {"STC1Negative", coefficient(&C::STC1, -0.002), f::STC1, -0.002},
    {"STC1Positive", coefficient(&C::STC1, 0.0077), f::STC1, 0.0077},
    {"STC2Negative", coefficient(&C::STC2, -0.00003), f::STC2, -0.00003},
    {"STC2Positive", coefficient(&C::STC2, 0.00005), f::STC2, 0.00005},
    {"KSNegative", coefficient(&C::KS, -0.9), f::KS, -0.9},
    {"KSPositive", coefficient(&C::KS, 0.04), f::KS, 0.04},
    {"coefficient9Negative", coefficient(&C::K3, -0.49), f::K3, -0.49},
    {"coefficient9Positive", coefficient(&C::K3, 0.2), f::K3, 0.2},
    {"outputOffsetHalf", outputOffsetByte(64), f::OutputOffset, 0.5},
    {"outputOffsetLargest", outputOffsetByte(127), f::OutputOffset, 127.0 / 128.0},
    {"gainShiftOne", gainShift(1, 0.1, 1000), f::GainShift, 1},
    {"gainShiftThree", gainShift(3, 0.1, 1000), f::GainShift, 3},
    {"fineGainNegative", gainShift(1, -0.25, 1000), f::FineGain, -0.25},
    {"fineGainPositive", gainShift(1, 0.4999, 1000), f::FineGain, 0.4999},
    {"digitalOffsetMinusOne", gainShift(1, 0.1, -1), f::DigitalOffset, -1},
    {"digitalOffsetNegative", gainShift(1, 0.1, -4000000), f::DigitalOffset, -4000000},
    {"digitalOffsetPositive", gainShift(1, 0.1, 1382451), f::DigitalOffset, 1382451},
    {"scaleOffsetCode800000IsPlusOne", rangeScaling(1.0, 1.0), f::ScaleOffset, 1.0},
    {"scaleOffsetNegative", rangeScaling(-0.5, 1.0), f::ScaleOffset, -0.5},
    {"scaleOffsetSmallestNegative", rangeScaling(-0x1p-23, 1.0), f::ScaleOffset, -0x1p-23},
    {"scaleOffsetPositive", rangeScaling(1.0 / 96.0, 1.0), f::ScaleOffset, 1.0 / 96.0},
    {"scaleFactorAboveOne", rangeScaling(0.0, 1.0625), f::ScaleFactor, 1.0625},
    {"scaleFactorLarge", rangeScaling(0.0, 200.5), f::ScaleFactor, 200.5},
    {"scaleFactorBelowOne", rangeScaling(0.0, 0.25), f::ScaleFactor, 0.25},
};

INSTANTIATE_TEST_SUITE_P(EveryCoefficient, CompensationTable, ::testing::ValuesIn(kFields),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- the whole model ---------------------------------------------------------

// Every field set at once, so a field written over another's bytes shows too.
// The clamps and the DAC words are written by the chip and workflow code, not
// by these encoders; they enter as raw bytes and both sides must decode them.
ChipRegisters fullImage(const C &c, int osByte, const program::GainShift &shift, const program::RangeScaling &scaling,
                        std::uint8_t clampHigh, std::uint8_t clampLow, std::int16_t dacOffset, std::int16_t dacGain)
{
    Blocks blocks = program::coefficientRegisterBlocks(c, osByte);
    // 0x15 here instead of the 0x3F used above, so the maker's bits in the full image are a mixed
    // pattern.
    const auto s = program::gainShiftRegisters(shift, 0x15);
    blocks.insert(blocks.end(), {s.shift, s.digitalOffset, s.fineGain});
    for (const auto &b : program::rangeScalingBlocks(scaling))
        blocks.push_back(b);
    const auto word = [](std::int16_t w) {
        // Splits a signed word high byte first: -123 is 0xFF85, which gives bytes 0xFF and 0x85.
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)};
    };
    // The clamp pair goes in as raw bytes at 0xA7, high clamp first and low clamp second.
    blocks.push_back({0xA7, {clampHigh, clampLow}});
    blocks.push_back({0xC5, word(dacOffset)});
    blocks.push_back({0xC7, word(dacGain)});
    // The blocks are applied in the order pushed, so if one overlaps another the later block wins
    // and the decode checks below catch it.
    return registersFrom(blocks);
}

struct ModelCase {
    const char *name;
    ChipRegisters registers;
};

// A set of moderate values, one for each coefficient.
C calibratedBoard()
{
    C c;
    c.offset = -0.0312;
    c.CT1 = 0.00053;
    c.CT2 = -0.000021;
    c.gain = 1.31;
    c.STC1 = 0.0015;
    c.STC2 = 0.000012;
    c.KS = 0.04;
    c.K3 = -0.01;
    return c;
}

C extremes()
{
    C c;
    c.offset = 0.99;
    c.CT1 = -0.0078;
    c.CT2 = 0.00006;
    c.gain = 65535.0 / 32768.0;
    c.STC1 = -0.0078;
    c.STC2 = -0.00006;
    c.KS = -0.99;
    c.K3 = 0.49;
    return c;
}

// extremeCodes puts the digital offset at -8388608 and the DAC words at the int16 limits;
// negativeScaling swaps the clamp bytes and the signs of the DAC words and uses a negative scale
// offset.
const ModelCase kModels[] = {
    {"calibratedBoard",
     fullImage(calibratedBoard(), 21, {2, 0.0302, 1382451}, {1.0 / 96.0, 1.0625}, 32, 75, -123, 456)},
    {"extremeCodes", fullImage(extremes(), 127, {3, -0.4999, -8388608}, {1.0, 255.5}, 255, 0, -32768, 32767)},
    {"negativeScaling", fullImage(calibratedBoard(), 0, {0, 0.25, -1}, {-0.75, 0.5}, 0, 255, 32767, -32768)},
};

void PrintTo(const ModelCase &c, std::ostream *os)
{
    *os << c.name;
}

class WholeCompensation : public ::testing::TestWithParam<ModelCase> {};

TEST_P(WholeCompensation, ProgramModelAndChipAgreeOnEveryStep)
{
    const ChipRegisters &r = GetParam().registers;
    // Both sides decode the same register image on their own, then every stage of the two
    // compensate() results is compared.
    const program::CompensationRegisters programDecoded = program::decodeCompensationRegisters(r);
    const ChipCompensation chipDecoded = decodeCompensation(r);
    // The raw inputs run from -8388607 to 8388607, the ends of a signed 24-bit range, through zero
    // and -1, and each is taken at five temperatures from -40 to 125 °C.
    for (double raw : {-8388607.0, -2500000.0, -1.0, 0.0, 1382451.0, 3000000.0, 8388607.0}) {
        for (double celsius : {-40.0, 0.0, 25.0, 61.5, 125.0}) {
            const program::CompensationStages p = program::compensate(programDecoded, raw, celsius);
            const CompensationSteps s = compensate(chipDecoded, raw, celsius);
            // Names the raw input and temperature of any failing comparison, since a single test
            // runs all 35 pairs.
            SCOPED_TRACE(::testing::Message() << "raw " << raw << ", " << celsius << " °C");
            EXPECT_NEAR(s.X, p.X, 1e-9);
            EXPECT_NEAR(s.y, p.y, 1e-9);
            EXPECT_NEAR(s.z, p.z, 1e-9);
            EXPECT_NEAR(s.clamped, p.clamped, 1e-9);
            EXPECT_NEAR(s.nominalCode, p.nominalCode, 1e-9);
            EXPECT_NEAR(s.dacCode, p.dacCode, 1e-9);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Images, WholeCompensation, ::testing::ValuesIn(kModels),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace rx::sim::testing
