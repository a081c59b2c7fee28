/*
 * Tests reading and writing the range-scaling pair held in registers 0xB9 and 0xBC, and
 * computeRangeScaling, which derives a new pair from the present one and the former and new range
 * ends. The offset is written times 2^23 and the factor times 2^16, each in three bytes. When the
 * ends, factor or offset cannot be written, the result carries ScalingInvalid.
 */
#include "coefficients/rangescaling.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rx::coefficients {
namespace {

TEST(RangeScaling, DecodesAsTheProgramReadsIt)
{
    EXPECT_DOUBLE_EQ(decodeScalingOffset(0x00, 0x00, 0x00), 0.0);
    // The offset is signed 24 bits over 2^23, except that 0x800000 is read as +1; 0x800001 is
    // −8388607 over 2^23.
    EXPECT_DOUBLE_EQ(decodeScalingOffset(0xFF, 0xFF, 0xFF), -1.0 / 8388608);
    EXPECT_DOUBLE_EQ(decodeScalingOffset(0x80, 0x00, 0x00), 1.0);
    EXPECT_DOUBLE_EQ(decodeScalingOffset(0x80, 0x00, 0x01), -(8388607.0 / 8388608));
    EXPECT_DOUBLE_EQ(decodeScalingFactor(0x01, 0x00, 0x00), 1.0);
    // The factor is unsigned over 2^16, so its largest value is just under 256.
    EXPECT_DOUBLE_EQ(decodeScalingFactor(0xFF, 0xFF, 0xFF), 16777215.0 / 65536);
}

TEST(RangeScaling, NeutralRegisters)
{
    const auto blocks = neutralRangeScalingBlocks();
    EXPECT_EQ(blocks[0], (RegisterBlock{0xB9, {0x00, 0x00, 0x00}}));
    EXPECT_EQ(blocks[1], (RegisterBlock{0xBC, {0x01, 0x00, 0x00}}));
}

TEST(RangeScaling, SameRangeKeepsTheNeutralScaling)
{
    const auto next = computeRangeScaling({0, 1}, {0, 100, 0, 100});
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(*next, (RangeScaling{0, 1}));
    const auto blocks = rangeScalingBlocks(*next);
    EXPECT_EQ(blocks[0].bytes, (std::vector<std::uint8_t>{0x00, 0x00, 0x00}));
    EXPECT_EQ(blocks[1].bytes, (std::vector<std::uint8_t>{0x01, 0x00, 0x00}));
}

TEST(RangeScaling, NewRangeFromTheFormulas)
{
    const RangeScaling present{0.01, 1.5};
    // The factor becomes S·(formerHigh − formerLow)/(newHigh − newLow): 1.5·100/50 = 3. The offset
    // adds (5·newLow − newHigh − 5·formerLow + formerHigh) / (6·S·(formerHigh − formerLow)) to the
    // present one.
    const auto half = computeRangeScaling(present, {0, 100, 0, 50});
    ASSERT_TRUE(half.ok());
    EXPECT_DOUBLE_EQ(half->factor, 3.0);
    EXPECT_DOUBLE_EQ(half->offset, (0 - 50 - 0 + 100) / (6 * 1.5 * 100) + 0.01);

    // 4–20 narrowed to 4–12: OFF′ = 8 / 96, S′ = 2.
    const auto narrowed = computeRangeScaling({0, 1}, {4, 20, 4, 12});
    ASSERT_TRUE(narrowed.ok());
    EXPECT_DOUBLE_EQ(narrowed->offset, 8.0 / 96);
    EXPECT_DOUBLE_EQ(narrowed->factor, 2.0);
    const auto blocks = rangeScalingBlocks(*narrowed);
    EXPECT_EQ(blocks[0], (RegisterBlock{0xB9, {0x0A, 0xAA, 0xAB}})); // 699050.67 → 699051
    EXPECT_EQ(blocks[1], (RegisterBlock{0xBC, {0x02, 0x00, 0x00}}));
}

TEST(RangeScaling, OffsetsBelowOneStepAreZero)
{
    // (5·0 − 100.00001 − 0 + 100) / 600 is about −1.7e−8, below 2^−23.
    const auto next = computeRangeScaling({0, 1}, {0, 100, 0, 100.00001});
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(next->offset, 0.0);
}

struct RefusedCase {
    const char *name;
    RangeScaling present;
    RangeEnds ends;
};

class RangeScalingRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RangeScalingRefused, WithTheDataMessage)
{
    const auto next = computeRangeScaling(GetParam().present, GetParam().ends);
    EXPECT_FALSE(next.ok());
    EXPECT_EQ(next.fault, CoefficientFault::ScalingInvalid);
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeScalingRefused,
                         ::testing::Values(RefusedCase{"EqualNewEnds", {0, 1}, {0, 100, 40, 40}},
                                           RefusedCase{"EqualFormerEnds", {0, 1}, {50, 50, 0, 100}},
                                           RefusedCase{"ZeroFactor", {0, 0}, {0, 100, 0, 50}},
                                           RefusedCase{"NegativeFactor", {0, 1}, {0, 100, 100, 0}},
                                           RefusedCase{"FactorAbove256", {0, 1}, {0, 100, 0, 0.3}},
                                           // 256 exactly would be written 00 00 00: a zero factor.
                                           RefusedCase{"Factor256", {0, 1}, {0, 100, 0, 0.390625}},
                                           RefusedCase{"OffsetAboveOne", {0.99, 1}, {0, 100, 10, 100}},
                                           // −1 exactly would be written 80 00 00, which reads +1.
                                           RefusedCase{"OffsetMinusOne", {-0.5, 1}, {0, 100, -80, 0}},
                                           RefusedCase{"NotANumber", {0, 1}, {0, 100, 0, NAN}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RangeScaling, EdgesThatStillFitTheRegisters)
{
    // OFF′ = +1 is written 80 00 00 and reads back as +1.
    const auto plusOne = computeRangeScaling({0.5, 1}, {0, 100, 60, 100});
    ASSERT_TRUE(plusOne.ok());
    EXPECT_DOUBLE_EQ(plusOne->offset, 1.0);
    const auto blocks = rangeScalingBlocks(*plusOne);
    EXPECT_EQ(blocks[0].bytes, (std::vector<std::uint8_t>{0x80, 0x00, 0x00}));
    EXPECT_DOUBLE_EQ(decodeScalingOffset(0x80, 0x00, 0x00), plusOne->offset);

    // Largest factor below 256.
    const auto wide = computeRangeScaling({0, 1}, {0, 100, 0, 100.0 / 255.5});
    ASSERT_TRUE(wide.ok());
    const auto factorBytes = rangeScalingBlocks(*wide)[1].bytes;
    EXPECT_NEAR(decodeScalingFactor(factorBytes[0], factorBytes[1], factorBytes[2]), 255.5, 1e-4);
}

TEST(RangeScaling, MissingEndsHaveTheirOwnMessages)
{
    EXPECT_EQ(faultMessage(CoefficientFault::MissingRangeHigh), QStringLiteral("没有设置新的量程高"));
    EXPECT_EQ(faultMessage(CoefficientFault::MissingRangeLow), QStringLiteral("没有设置新的量程低"));
    EXPECT_EQ(faultMessage(CoefficientFault::ScalingInvalid),
              QStringLiteral("数据S计算异常，可能是输入的数据不符合规范。导致计算出错"));
}

} // namespace
} // namespace rx::coefficients
