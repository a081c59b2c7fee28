/*
 * Unit tests for the workflow's pure arithmetic and text rules, with no window involved. They
 * cover parsing and formatting of numeric text, output-target commands and DAC reference bits, the
 * DAC line fit and its 16-bit words, the channel-setting helpers (excitation picks, range labels,
 * clamp codes, automatic gain) and the acquisition helpers that build the point table. Each
 * expectation is a worked number, so a changed constant or rounding rule shows up here first.
 */
#include "common/programprofile.h"
#include "qstringprint.h"
#include "view/controlnames.h"
#include "workflow/acquisitionmath.h"
#include "workflow/channelmath.h"
#include "workflow/dacfit.h"
#include "workflow/numerictext.h"
#include "workflow/outputtarget.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rx;
using namespace rx::workflow;

namespace {

// ------------------------------------------------------------ numeric texts

TEST(NumericText, LeadingNumberRule)
{
    // Only a leading number counts and the rest is ignored: " -2.5e1x" gives -25 and "1e" drops
    // its incomplete exponent to give 1. Text with no leading number, such as "abc", ".", "-" or
    // "", gives 0, and so does "1e999", which overflows.
    const std::pair<const char *, double> cases[] = {
        {"20", 20}, {" -2.5e1x", -25}, {"1禁用BUFFER", 1}, {"+.5", 0.5}, {"4.000mA", 4}, {"1e", 1},
        {"abc", 0}, {"", 0},           {".", 0},           {"-", 0},     {"Err", 0},     {"1e999", 0}};
    for (const auto &[text, value] : cases)
        EXPECT_DOUBLE_EQ(numericValue(QString::fromUtf8(text)), value) << text;
}

// Rounding -0.0001 to three places gives a negative zero, which must print as "0.000", while
// -0.0006 rounds away from zero and keeps its sign.
TEST(NumericText, FixedTextNeverShowsMinusZero)
{
    EXPECT_EQ(fixedText(-0.0001, 3), QStringLiteral("0.000"));
    EXPECT_EQ(fixedText(-0.0006, 3), QStringLiteral("-0.001"));
    EXPECT_EQ(fixedText(9.33333, 3), QStringLiteral("9.333"));
}

// Unlike numericValue, a meter reply must be entirely a number, apart from surrounding spaces. The
// value is rounded to three places, so 20.2496 becomes 20.250, and trailing text, inf and nan are
// refused rather than cut off.
TEST(NumericText, MeterReplyMustBeANumberThroughAndThrough)
{
    EXPECT_DOUBLE_EQ(*meterReading(QStringLiteral("20.2496")), 20.250);
    EXPECT_DOUBLE_EQ(*meterReading(QStringLiteral(" 4.0904 ")), 4.090);
    for (const char *bad : {"Err", "", "12abc", "inf", "nan", "-"})
        EXPECT_FALSE(meterReading(QString::fromLatin1(bad))) << bad;
}

// ------------------------------------------------------------ output targets

TEST(OutputTargets, CommandsComeFromTheProgramForTheCurrentLoop)
{
    // Only the current-loop command differs between the two profiles: MA1 for rx40m and MA0 for
    // rx9kw.
    const ProgramProfile a = ProgramProfile::rx40m(), b = ProgramProfile::rx9kw();
    EXPECT_EQ(targetCommand(OutputTarget::CurrentLoop, a), QStringLiteral("AVS_MA1"));
    EXPECT_EQ(targetCommand(OutputTarget::CurrentLoop, b), QStringLiteral("AVS_MA0"));
    EXPECT_EQ(targetCommand(OutputTarget::Voltage10V, b), QStringLiteral("AVS_VO3"));
    EXPECT_EQ(targetCommand(OutputTarget::Absolute5V, a), QStringLiteral("AVS_VO2"));
    EXPECT_EQ(targetCommand(OutputTarget::Ratiometric5V, a), QStringLiteral("AVS_VO1"));
}

TEST(OutputTargets, RecordValuesAndDacReference)
{
    // Saved record values 0 to 3 map onto the four targets, and any other value, negative ones
    // included, gives no target.
    EXPECT_EQ(targetOfRecordValue(0), OutputTarget::Absolute5V);
    EXPECT_EQ(targetOfRecordValue(1), OutputTarget::CurrentLoop);
    EXPECT_EQ(targetOfRecordValue(2), OutputTarget::Ratiometric5V);
    EXPECT_EQ(targetOfRecordValue(3), OutputTarget::Voltage10V);
    EXPECT_FALSE(targetOfRecordValue(4));
    EXPECT_FALSE(targetOfRecordValue(-1));

    // Current loop and absolute 5 V clear the top two bits (0xFF to 0x3F, 0xC5 to 0x05),
    // ratiometric 5 V sets them (0x01 to 0xC1), and the 10 V target gives no byte at all.
    EXPECT_EQ(withDacReference(OutputTarget::CurrentLoop, 0xFF), 0x3F);
    EXPECT_EQ(withDacReference(OutputTarget::Absolute5V, 0xC5), 0x05);
    EXPECT_EQ(withDacReference(OutputTarget::Ratiometric5V, 0x01), 0xC1);
    EXPECT_FALSE(withDacReference(OutputTarget::Voltage10V, 0x41));
}

// ------------------------------------------------------------ DAC fit

struct DacExample {
    // Used as the test-name suffix through the lambda passed to INSTANTIATE_TEST_SUITE_P.
    const char *name;
    OutputTarget target;
    // m1 and m3 are the two measured outputs fed to fitDac. The remaining doubles are the expected
    // intercept, low and high codes and gain.
    double m1, m3, b, dLo, dHi, g;
    int offsetWord, gainWord;
    // Expected high and low bytes of the offset word, then of the gain word.
    std::uint8_t c5, c6, c7, c8;
};

class DacFitExamples : public ::testing::TestWithParam<DacExample> {};

TEST_P(DacFitExamples, MatchTheWorkedExamples)
{
    const DacExample &e = GetParam();
    const DacFit fit = fitDac(e.m1, e.m3, e.target);
    // The status is asserted, not just expected, because the remaining fields are only meaningful
    // for a successful fit.
    ASSERT_EQ(fit.status, DacFit::Status::Ok);
    // Intercept and gain are held to 5e-7, but the codes only to 5e-4 because they are tens of
    // thousands in size.
    EXPECT_NEAR(fit.intercept, e.b, 5e-7);
    EXPECT_NEAR(fit.lowCode, e.dLo, 5e-4);
    EXPECT_NEAR(fit.highCode, e.dHi, 5e-4);
    EXPECT_NEAR(fit.gain, e.g, 5e-7);
    EXPECT_EQ(fit.offsetWord, e.offsetWord);
    EXPECT_EQ(fit.gainWord, e.gainWord);
    // The words are signed 16-bit values split into two's-complement bytes: a gain word of -649 is
    // 65536 - 649 = 64887 = 0xFD77, so it gives 0xFD then 0x77.
    EXPECT_EQ(highByte(fit.offsetWord), e.c5);
    EXPECT_EQ(lowByte(fit.offsetWord), e.c6);
    EXPECT_EQ(highByte(fit.gainWord), e.c7);
    EXPECT_EQ(lowByte(fit.gainWord), e.c8);
}

// With exact readings of 4 and 20 mA, the codes come out at 65536/6 and 5 × 65536/6, and both
// words are 0. The other three cases add realistic errors.
INSTANTIATE_TEST_SUITE_P(Worked, DacFitExamples,
                         ::testing::Values(DacExample{"current_true", OutputTarget::CurrentLoop, 4.000, 20.000, 0,
                                                      10922.667, 54613.333, 0.999992, 0, 0, 0x00, 0x00, 0x00, 0x00},
                                           DacExample{"current_off", OutputTarget::CurrentLoop, 4.090, 20.250, 0.05,
                                                      10679.340, 53937.426, 0.990091, 68, -649, 0x00, 0x44, 0xFD, 0x77},
                                           DacExample{"absolute_5V", OutputTarget::Absolute5V, 0.850, 4.200, 0.0125,
                                                      10770.510, 54504.650, 1.000987, 81, 65, 0x00, 0x51, 0x00, 0x41},
                                           DacExample{"voltage_10V", OutputTarget::Voltage10V, 1.900, 9.300, 0.05,
                                                      10529.057, 53826.114, 0.990983, 149, -591, 0x00, 0x95, 0xFD,
                                                      0xB1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DacFit, VoltageFullScaleFollowsTheHighReading)
{
    // With the high reading at exactly 5.000, the absolute 5 V target keeps the smaller pair of
    // nominal outputs.
    const NominalOutputs at5 = nominalOutputs(OutputTarget::Absolute5V, 5.000);
    EXPECT_NEAR(at5.low, 0.838333, 1e-6);
    EXPECT_NEAR(at5.high, 4.191667, 1e-6);
    // Only 0.001 above 5.000 moves both nominal outputs to the larger pair.
    const NominalOutputs above = nominalOutputs(OutputTarget::Ratiometric5V, 5.001);
    EXPECT_NEAR(above.low, 1.833333, 1e-6);
    EXPECT_NEAR(above.high, 9.166667, 1e-6);
    // The current loop always uses 4 and 20, whatever the reading.
    const NominalOutputs current = nominalOutputs(OutputTarget::CurrentLoop, 30.0);
    EXPECT_EQ(current.low, 4.0);
    EXPECT_EQ(current.high, 20.0);
}

TEST(DacFit, WordsRoundHalvesToEvenAndRefuseWhatDoesNotFit)
{
    // Halves round to even (2.5 to 2, 3.5 to 4), and -0.4999 rounds to 0, not to a negative value.
    EXPECT_EQ(dacWord(2.5), 2);
    EXPECT_EQ(dacWord(3.5), 4);
    EXPECT_EQ(dacWord(-0.4999), 0);
    EXPECT_EQ(dacWord(-5.0), -5);
    EXPECT_EQ(highByte(*dacWord(-5.0)), 0xFF);
    EXPECT_EQ(lowByte(*dacWord(-5.0)), 0xFB);
    EXPECT_EQ(dacWord(-32768.4), -32768);
    EXPECT_EQ(dacWord(32767.4), 32767);
    // 32767.6 rounds to 32768, which is one past the signed 16-bit limit, so no word is given.
    // -32769 and NaN are refused the same way.
    EXPECT_FALSE(dacWord(32767.6));
    EXPECT_FALSE(dacWord(-32769.0));
    EXPECT_FALSE(dacWord(std::nan("")));
}

TEST(DacFit, EqualReadingsAreAZeroSlope)
{
    // Equal readings give a zero denominator in the slope, so the fit stops with a status instead
    // of dividing.
    EXPECT_EQ(fitDac(4.0, 4.0, OutputTarget::CurrentLoop).status, DacFit::Status::ZeroSlope);
    EXPECT_EQ(fitDac(0.0, 0.0, OutputTarget::Voltage10V).status, DacFit::Status::ZeroSlope);
}

TEST(DacFit, AnOutputFallingWithTheCodeGivesNoWords)
{
    // Reversed leads: the gain word would be far below -1.
    EXPECT_EQ(fitDac(20.0, 4.0, OutputTarget::CurrentLoop).status, DacFit::Status::OutOfRange);
    // A tiny span needs a gain the 16-bit word cannot hold.
    EXPECT_EQ(fitDac(4.0, 4.5, OutputTarget::CurrentLoop).status, DacFit::Status::OutOfRange);
}

// ------------------------------------------------------------ channel settings

TEST(ChannelMath, RecommendedExcitation)
{
    // Without an output target, or without an excitation, the helper returns a refusal text and
    // nothing to pick.
    EXPECT_EQ(recommendedExcitation(false, Excitation::ConstantCurrent).refusal, noTargetText);
    EXPECT_EQ(recommendedExcitation(true, Excitation::None).refusal, noExcitationText);

    const auto current = recommendedExcitation(true, Excitation::ConstantCurrent);
    ASSERT_TRUE(current.refusal.isEmpty());
    // The picks are gathered into a map keyed by control, so the comparison ignores their order. A
    // control picked twice would keep only its last index.
    std::map<QString, int> picks;
    for (const Selection &s : current.picks)
        picks[s.control] = s.index;
    EXPECT_EQ(picks, (std::map<QString, int>{{control::Combo_IEXC1_set, 15},
                                             {control::Combo_IEXC2_set, 15},
                                             {control::Combo_ref_select, 0},
                                             {control::Combo_JEFT_LVL, 0},
                                             {control::Combo_DAC_REF, 3}}));

    picks.clear();
    // Constant voltage touches only three lists and leaves the JEFT and DAC reference lists alone.
    for (const Selection &s : recommendedExcitation(true, Excitation::ConstantVoltage).picks)
        picks[s.control] = s.index;
    EXPECT_EQ(picks,
              (std::map<QString, int>{
                  {control::Combo_ref_select, 0}, {control::Combo_IEXC1_set, 0}, {control::Combo_IEXC2_set, 0}}));
}

TEST(ChannelMath, SignalRangeLabel)
{
    // The label is a reference in mV divided by the gain's leading number. Index 0 pairs with 4000
    // (4000 / 4 = 1000.00), while index 1 and the unselected -1 pair with 2500 (2500 / 128 =
    // 19.53, 2500 / 2 = 1250.00).
    EXPECT_EQ(signalRangeText(0, QStringLiteral("4")), QStringLiteral("±1000.00mV"));
    EXPECT_EQ(signalRangeText(1, QStringLiteral("128")), QStringLiteral("±19.53mV"));
    EXPECT_EQ(signalRangeText(0, QStringLiteral("1禁用BUFFER")), QStringLiteral("±4000.00mV"));
    EXPECT_EQ(signalRangeText(-1, QStringLiteral("2")), QStringLiteral("±1250.00mV"));
    // An empty gain text would parse as 0, so no label is produced.
    EXPECT_FALSE(signalRangeText(0, QString()));
}

TEST(ChannelMath, ClampCodesPerTarget)
{
    struct Case {
        ClampSide side;
        const char *text;
        OutputTarget target;
        std::optional<int> code;
    };
    const Case cases[] = {
        {ClampSide::High, "22.500", OutputTarget::CurrentLoop, 32},
        {ClampSide::Low, "3.516", OutputTarget::CurrentLoop, 75},
        {ClampSide::Low, "1.611", OutputTarget::Voltage10V, 75},
        {ClampSide::Low, "0.732", OutputTarget::Ratiometric5V, 75},
        // Lists built with 5 convert with 5.03: the top entry is code 3.
        {ClampSide::High, "5.000", OutputTarget::Ratiometric5V, 3},
        {ClampSide::High, "5.000", OutputTarget::Absolute5V, 0},
        // Typed levels outside the byte are refused, not wrapped.
        {ClampSide::High, "30", OutputTarget::CurrentLoop, std::nullopt},
        {ClampSide::Low, "4.9", OutputTarget::Absolute5V, std::nullopt},
        {ClampSide::Low, "-1", OutputTarget::CurrentLoop, std::nullopt},
    };
    // Each case converts the typed clamp level into a list code for its target, or gets nothing
    // when the level falls outside the byte.
    for (const Case &c : cases) {
        const auto code = clampCode(c.side, QString::fromLatin1(c.text), c.target);
        EXPECT_EQ(code ? std::optional<int>(*code) : std::nullopt, c.code) << c.text;
    }
}

TEST(ChannelMath, AutomaticGainChoice)
{
    using O = GainChoice::Outcome;
    struct Case {
        std::int32_t reading;
        O outcome;
        int gain;
        int code;
        bool swap;
    };
    // m is 4194304 divided by the size of the reading, so 400000 gives 10.49. The largest gain not
    // above m is taken: 8 (code 4) here and 192 (code 13) for m = 209.7. A negative reading also
    // asks for the inputs to be swapped.
    const Case cases[] = {
        {400000, O::Chosen, 8, 4, false},  // m = 10.49
        {4194304, O::Chosen, 1, 0, false}, // half range: m = 1 and gain 1 is taken
        {-400000, O::Chosen, 8, 4, true},      {20000, O::Chosen, 192, 13, false}, // m = 209.7
        {10000, O::Maximum, 256, 14, false},                                       // m = 419.4
        {16384, O::Maximum, 256, 14, false},                                       // m = 256 exactly: none above it
        {-10000, O::Maximum, 256, 14, true},   {0, O::NoSignal, 0, -1, false},     {4194305, O::TooLarge, 0, -1, false},
        {-8388607, O::TooLarge, 0, -1, false}, // even gain 1 is too much: nothing toggles
    };
    for (const Case &c : cases) {
        const GainChoice choice = chooseGain(c.reading);
        EXPECT_EQ(choice.outcome, c.outcome) << c.reading;
        EXPECT_EQ(choice.gain, c.gain) << c.reading;
        EXPECT_EQ(choice.code, c.code) << c.reading;
        EXPECT_EQ(choice.swapInput, c.swap) << c.reading;
    }
    EXPECT_NEAR(chooseGain(400000).m, 10.486, 1e-3);
}

TEST(ChannelMath, AutoGainReadingText)
{
    // The scale puts 4194304 counts at 2000 mV, so -40684 counts is about -19.400 mV.
    EXPECT_EQ(autoGainMillivoltsText(4194304), QStringLiteral("2000.000mV"));
    EXPECT_EQ(autoGainMillivoltsText(-40684), QStringLiteral("-19.400mV"));
}

// ------------------------------------------------------------ acquisition

TEST(AcquisitionMath, PointTableEnabling)
{
    // The first argument is the selected temperature row count and the second the point count. The
    // standard row enables the first N cells, and only the first T temperature rows get enabled
    // cells and buttons.
    const PointTableEnabling one = pointTableEnabling(1, 3);
    EXPECT_EQ(one.standard, (std::array<bool, 4>{true, true, true, false}));
    EXPECT_EQ(one.cell[0], (std::array<bool, 4>{true, true, true, false}));
    EXPECT_EQ(one.cell[1], (std::array<bool, 4>{}));
    EXPECT_EQ(one.cell[2], (std::array<bool, 4>{}));
    EXPECT_EQ(one.temperatureButton, (std::array<bool, 3>{true, false, false}));

    const PointTableEnabling two = pointTableEnabling(2, 2);
    EXPECT_EQ(two.cell[1], (std::array<bool, 4>{true, true, false, false}));
    EXPECT_EQ(two.cell[2], (std::array<bool, 4>{}));
    EXPECT_EQ(two.temperatureButton, (std::array<bool, 3>{true, true, false}));

    // With no temperature row selected, no cell is enabled, but the standard row still follows the
    // point count.
    const PointTableEnabling none = pointTableEnabling(0, 2); // nothing selected
    EXPECT_EQ(none.cell[0], (std::array<bool, 4>{}));
    EXPECT_EQ(none.standard, (std::array<bool, 4>{true, true, false, false}));
}

TEST(AcquisitionMath, EqualSpacing)
{
    using A = std::array<QString, 4>;
    const QString lo = QStringLiteral("4"), hi = QStringLiteral("20");
    // The points split the low-to-high span into N - 1 equal steps: for N = 4 the step is 16 / 3 =
    // 5.333, giving 9.333 and 14.667. Unused slots read "0".
    EXPECT_EQ(equalSpacing(lo, hi, 2), (A{"4.000", "20.000", "0", "0"}));
    EXPECT_EQ(equalSpacing(lo, hi, 4), (A{"4.000", "9.333", "14.667", "20.000"}));
    EXPECT_EQ(equalSpacing(QStringLiteral("1"), QStringLiteral("5"), 3), (A{"1.000", "3.000", "5.000", "0"}));
    // No division by N - 1 = 0.
    EXPECT_EQ(equalSpacing(lo, hi, 1), (A{"4.000", "0", "0", "0"}));
    // With N = 0, even the low value is not written.
    EXPECT_EQ(equalSpacing(lo, hi, 0), (A{"0", "0", "0", "0"}));
}

TEST(AcquisitionMath, ConversionDisplays)
{
    // 838861 counts is about 0.1 of 2^23, times 4000 mV, divided by the gain: 400.0001 / 16 is
    // 25.0000 mV. The gain text's leading number 1 keeps the full 400.0001.
    EXPECT_EQ(pressureMillivoltsText(838861, QStringLiteral("16")), QStringLiteral("25.0000mV"));
    EXPECT_EQ(pressureMillivoltsText(-838861, QStringLiteral("1禁用BUFFER")), QStringLiteral("-400.0001mV"));
    // An empty gain text gives no display, rather than a division by zero.
    EXPECT_FALSE(pressureMillivoltsText(838861, QString()));
    // As a temperature, 65536 counts make one degree (1638400 / 65536 = 25.0). As a voltage, 2^21
    // counts show as 1.0000 V.
    EXPECT_EQ(temperatureText(1638400, true), QStringLiteral("25.0℃"));
    EXPECT_EQ(temperatureText(2097152, false), QStringLiteral("1.0000V"));
}

TEST(AcquisitionMath, StatusFaultsInBitOrder)
{
    EXPECT_EQ(statusFaults(0x7F),
              (QStringList{QStringLiteral("VIP开路或者与VREF短路"), QStringLiteral("VIP与GND短路"),
                           QStringLiteral("VIN开路或者与VREF短路"), QStringLiteral("VIN与GND短路")}));
    // 0x28 sets only two bits and yields the second and fourth messages. 0x87 sets none of the
    // fault bits, so its list is empty.
    EXPECT_EQ(statusFaults(0x28), (QStringList{QStringLiteral("VIP与GND短路"), QStringLiteral("VIN与GND短路")}));
    EXPECT_TRUE(statusFaults(0x87).isEmpty());
}

TEST(AcquisitionMath, PointTableFromTexts)
{
    // Every field is text, as typed into the window, and pointTable parses each one with the
    // leading-number rule.
    PointTableTexts texts;
    texts.temperatureCount = QStringLiteral("1");
    texts.pressureCount = QStringLiteral("3");
    texts.standard = {QStringLiteral("4.000"), QStringLiteral("12.000"), QStringLiteral("20.000"), QStringLiteral("0")};
    texts.readings[0] = {QStringLiteral("-120"), QStringLiteral("3000000"), QStringLiteral("x"), QString()};
    texts.temperature = {QStringLiteral("-20"), QStringLiteral("25"), QStringLiteral("85"), QStringLiteral("85")};
    const coefficients::PointTable t = pointTable(texts);
    EXPECT_EQ(t.T, 1);
    EXPECT_EQ(t.N, 3);
    EXPECT_EQ(t.target[1], 12.0);
    EXPECT_EQ(t.adc[0][0], -120.0);
    EXPECT_EQ(t.adc[0][1], 3000000.0);
    // "x" has no leading number, so it becomes 0. The fourth, empty reading is outside N = 3.
    EXPECT_EQ(t.adc[0][2], 0.0);
    EXPECT_EQ(t.temp[0], -20.0);
}

} // namespace
