/*
 * Drives searchCoefficients with a scripted calculator. The script answers each CalibrateP call
 * according to the output-offset byte (OS·128) it receives. The tests fix the search loop: OS
 * bytes 0…127 are tried in turn, and an offset out of range or VEXA001_NO_SOLUTION moves on to the
 * next byte. A bad gain, a missing library or any other library failure stops the search at once.
 * checkCoefficientRanges is tested at each register's edge and for the order in which faults are
 * reported. coefficientRegisterBlocks is tested for byte encodings and write order.
 */
#include "coefficients/coefficientsearch.h"

#include "coefficients/vexa001/vexa001.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace rx::coefficients {
namespace {

// These values pass every range check, so each test changes only the member it is about.
CompensationCoefficients plausible()
{
    CompensationCoefficients c;
    c.offset = -0.5;
    c.gain = 0.55;
    c.KS = 0.05;
    return c;
}

// Answers each call from a script indexed by the OS byte it was given.
class ScriptedCalculator final : public CoefficientCalculator {
public:
    std::function<CalibratePOutcome(int osByte)> script;
    std::vector<double> seenOS;

    CalibratePOutcome calibrate(const CalibratePInput &input) override
    {
        seenOS.push_back(input.OS);
        // Round-tripping through lround turns OS = k/128 back into the byte k the search used.
        return script(int(std::lround(input.OS * 128)));
    }
};

CalibratePOutcome ok(const CompensationCoefficients &c)
{
    CalibratePOutcome o;
    o.status = CalculatorStatus::Ok;
    o.coefficients = c;
    // The residual value is arbitrary, since none of these tests inspects it.
    o.largestResidual = 1e-6;
    return o;
}

CalibratePOutcome failure(std::int32_t code)
{
    CalibratePOutcome o;
    o.status = CalculatorStatus::Failed;
    o.returnCode = code;
    return o;
}

TEST(CoefficientSearch, RaisesTheOutputOffsetUntilTheOffsetFits)
{
    ScriptedCalculator calc;
    calc.script = [](int os) {
        CompensationCoefficients c = plausible();
        // −1.2 is below the offset register's −1 limit, so the search must continue through bytes
        // 0…4 and accept byte 5, which makes 6 calls.
        c.offset = os < 5 ? -1.2 : -0.98;
        return ok(c);
    };
    const auto found = searchCoefficients(calc, CalibratePInput{});
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found->outputOffsetByte, 5);
    EXPECT_EQ(found->calls, 6);
    EXPECT_EQ(found->coefficients.offset, -0.98);
    ASSERT_EQ(calc.seenOS.size(), 6u);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(calc.seenOS[k], k / 128.0);
}

TEST(CoefficientSearch, FirstCallAcceptedLeavesOutputOffsetZero)
{
    ScriptedCalculator calc;
    calc.script = [](int) { return ok(plausible()); };
    const auto found = searchCoefficients(calc, CalibratePInput{});
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found->outputOffsetByte, 0);
    EXPECT_EQ(calc.seenOS.size(), 1u);
}

TEST(CoefficientSearch, OffsetThatNeverFitsStopsAfter128Calls)
{
    ScriptedCalculator calc;
    calc.script = [](int os) {
        CompensationCoefficients c = plausible();
        // Byte 127 is the last one tried, so success there is still accepted.
        c.offset = os == 127 ? 0.5 : 1.5; // fits only at the last OS
        return ok(c);
    };
    const auto last = searchCoefficients(calc, CalibratePInput{});
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(last->outputOffsetByte, 127);

    calc.seenOS.clear();
    calc.script = [](int) {
        CompensationCoefficients c = plausible();
        c.offset = 1.5;
        return ok(c);
    };
    const auto none = searchCoefficients(calc, CalibratePInput{});
    EXPECT_EQ(none.fault, CoefficientFault::OffsetOverflow);
    // With the offset never fitting, all 128 bytes are tried before the search gives up with
    // OffsetOverflow.
    EXPECT_EQ(calc.seenOS.size(), 128u);
    EXPECT_EQ(calc.seenOS.back(), 127.0 / 128.0);
}

TEST(CoefficientSearch, GainIsCheckedBeforeTheOffset)
{
    ScriptedCalculator calc;
    calc.script = [](int) {
        CompensationCoefficients c = plausible();
        c.gain = -0.1;
        // Offset 3 alone would move the search on. Ending after one call with GainResult shows the
        // gain is checked first.
        c.offset = 3; // would otherwise ask for the next OS
        return ok(c);
    };
    EXPECT_EQ(searchCoefficients(calc, CalibratePInput{}).fault, CoefficientFault::GainResult);
    EXPECT_EQ(calc.seenOS.size(), 1u);
}

TEST(CoefficientSearch, LibraryFailures)
{
    ScriptedCalculator calc;
    calc.script = [](int) {
        CalibratePOutcome o;
        o.status = CalculatorStatus::LibraryMissing;
        return o;
    };
    EXPECT_EQ(searchCoefficients(calc, CalibratePInput{}).fault, CoefficientFault::LibraryMissing);
    EXPECT_EQ(calc.seenOS.size(), 1u);

    calc.seenOS.clear();
    // A failure other than no-solution is final, so only one call is made.
    calc.script = [](int) { return failure(VEXA001_SINGULAR); };
    EXPECT_EQ(searchCoefficients(calc, CalibratePInput{}).fault, CoefficientFault::LibraryFailed);
    EXPECT_EQ(calc.seenOS.size(), 1u);

    // No curve at this OS: a higher one may have it.
    calc.seenOS.clear();
    // Bytes 0…9 report no solution and byte 10 succeeds, so the search moves past no-solution
    // failures.
    calc.script = [](int os) { return os < 10 ? failure(VEXA001_NO_SOLUTION) : ok(plausible()); };
    const auto later = searchCoefficients(calc, CalibratePInput{});
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(later->outputOffsetByte, 10);

    calc.seenOS.clear();
    calc.script = [](int) { return failure(VEXA001_NO_SOLUTION); };
    EXPECT_EQ(searchCoefficients(calc, CalibratePInput{}).fault, CoefficientFault::LibraryFailed);
    // A no-solution failure at every byte uses all 128 calls and is then reported as
    // LibraryFailed.
    EXPECT_EQ(calc.seenOS.size(), 128u);
}

struct RangeCase {
    const char *name;
    double CompensationCoefficients::*member;
    double value;
    CoefficientFault fault;
};

class CoefficientRanges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(CoefficientRanges, EachResultAgainstItsRegister)
{
    CompensationCoefficients c = plausible();
    c.*GetParam().member = GetParam().value;
    EXPECT_EQ(checkCoefficientRanges(c), GetParam().fault);
}

using C = CompensationCoefficients;
using F = CoefficientFault;
INSTANTIATE_TEST_SUITE_P(
    Limits, CoefficientRanges,
    ::testing::Values(
        RangeCase{"GainZero", &C::gain, 0.0, F::None}, RangeCase{"GainNearTwo", &C::gain, 65535.0 / 32768, F::None},
        RangeCase{"GainTwoWouldWrapToZero", &C::gain, 2.0, F::GainResult},
        RangeCase{"GainNegative", &C::gain, -1e-9, F::GainResult}, RangeCase{"GainNaN", &C::gain, NAN, F::GainResult},
        RangeCase{"OffsetMinusOne", &C::offset, -1.0, F::None},
        RangeCase{"OffsetOneWouldWrap", &C::offset, 1.0, F::OffsetOverflow},
        RangeCase{"OffsetBelow", &C::offset, -1.0001, F::OffsetOverflow},
        RangeCase{"CT1AtLimit", &C::CT1, 0.00781, F::None}, RangeCase{"CT1Beyond", &C::CT1, 0.00782, F::CT1Overflow},
        RangeCase{"CT2AtLimit", &C::CT2, -0.000061, F::None},
        RangeCase{"CT2Beyond", &C::CT2, 0.0000611, F::CT2Overflow},
        RangeCase{"STC1Beyond", &C::STC1, -0.00782, F::STC1Overflow},
        RangeCase{"STC2Beyond", &C::STC2, -0.0000611, F::STC2Overflow},
        RangeCase{"STC2NaN", &C::STC2, NAN, F::STC2Overflow}, RangeCase{"KSMinusOne", &C::KS, -1.0, F::None},
        RangeCase{"KSOneWouldWrap", &C::KS, 1.0, F::KSOverflow},
        RangeCase{"Coefficient9MinusHalf", &C::K3, -0.5, F::None},
        RangeCase{"Coefficient9HalfWouldWrap", &C::K3, 0.5, F::Coefficient9Overflow}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CoefficientRanges, CheckedInTheProgramsOrder)
{
    C c = plausible();
    // Setting members one at a time, each new overflow takes over the report. This shows the
    // precedence CT1, CT2, STC1, STC2, KS, then K3, with KS winning over K3 when both overflow.
    c.K3 = 9;
    c.KS = 9;
    EXPECT_EQ(checkCoefficientRanges(c), F::KSOverflow);
    c.STC2 = 1;
    EXPECT_EQ(checkCoefficientRanges(c), F::STC2Overflow);
    c.STC1 = 1;
    EXPECT_EQ(checkCoefficientRanges(c), F::STC1Overflow);
    c.CT2 = 1;
    EXPECT_EQ(checkCoefficientRanges(c), F::CT2Overflow);
    c.CT1 = 1;
    EXPECT_EQ(checkCoefficientRanges(c), F::CT1Overflow);
    // K3's fault shares KS's message, and that message's exact text is pinned.
    EXPECT_EQ(faultMessage(F::Coefficient9Overflow), faultMessage(F::KSOverflow));
    EXPECT_EQ(faultMessage(F::KSOverflow), QStringLiteral("KS计算溢出,错误，无法继续校准。"));
}

TEST(CoefficientRegisters, EncodedInWriteOrder)
{
    C c;
    c.offset = -1.0;         // 0x8000
    c.CT1 = 0.00781;         // 32757.8 → 32758 = 0x7FF6
    c.CT2 = -0.000061;       // −32749 → 0x8013
    c.gain = 0.5;            // 0x4000
    c.STC1 = -1.0 / 4194304; // −1 → 0xFFFF
    c.STC2 = 0;
    c.KS = 0.2;  // 6553.6 → 0x199A
    c.K3 = -0.5; // 0x8000
    // Eight two-byte blocks are written, big-endian and two's complement, from 0xA9 to 0xB7 in
    // steps of 2. A one-byte output-offset block at 0xCE follows.
    const auto blocks = coefficientRegisterBlocks(c, 127);
    const std::vector<RegisterBlock> expected{{0xA9, {0x80, 0x00}}, {0xAB, {0x7F, 0xF6}}, {0xAD, {0x80, 0x13}},
                                              {0xAF, {0x40, 0x00}}, {0xB1, {0xFF, 0xFF}}, {0xB3, {0x00, 0x00}},
                                              {0xB5, {0x19, 0x9A}}, {0xB7, {0x80, 0x00}}, {0xCE, {127}}};
    EXPECT_EQ(blocks, expected);

    c.gain = 65535.0 / 32768; // largest gain the register holds
    EXPECT_EQ(coefficientRegisterBlocks(c, 0)[3], (RegisterBlock{0xAF, {0xFF, 0xFF}}));
}

} // namespace
} // namespace rx::coefficients
