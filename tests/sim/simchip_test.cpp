/*
 * Tests for the simulated sensor chip, driven as text commands through the ChipBench fixture's
 * relay and checked against the answers, the chip's own accessors and the adapter's true output.
 * Time is virtual: each wait advances the bench clock by exactly that many milliseconds, so timing
 * edges can be checked to the millisecond. Google Test builds a fresh fixture, and with it a fresh
 * SimBench seeded 7, for every test, so no state carries between tests. Most tests call
 * powerAndActivate first, because registers answer only in command mode. Parametrised suites run
 * one body over each table row, and rows with a name field use it as the test name.
 */
#include "simchip_fixture.h"

#include "sim/simchipregisters.h"
#include "sim/simsensor.h"

#include <cmath>

namespace rx::sim::testing {
namespace {

using Kind = SimOutputStage::Kind;

// ---- the chip's checksum ---------------------------------------------------

TEST(ChipCrc16, MatchesTheImageChecksumVectors)
{
    // Fixed inputs with known results for chipCrc16; an empty input and an all-zero image both
    // give zero.
    const std::vector<std::uint8_t> digits{0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39};
    const std::vector<std::uint8_t> ff{0xFF};
    // 62 bytes, the length of the EEPROM image whose checksum the chip keeps.
    const std::vector<std::uint8_t> zeros(62, 0);
    EXPECT_EQ(chipCrc16(nullptr, 0), 0x0000);
    EXPECT_EQ(chipCrc16(ff.data(), 1), 0x81B6);
    EXPECT_EQ(chipCrc16(digits.data(), 9), 0xD5F8);
    EXPECT_EQ(chipCrc16(zeros.data(), 62), 0x0000);
}

// Indices 0–56 hold 0xA1 through 0xD9 (0xD9 − 0xA1 = 56), and 0x80 follows at index 57. This is
// the order the checksum runs over the image.
TEST(ChipCrc16, EepromOrderIsA1ToD9Then80To84)
{
    const auto a = eepromAddresses();
    EXPECT_EQ(a.front(), 0xA1);
    EXPECT_EQ(a[56], 0xD9);
    EXPECT_EQ(a[57], 0x80);
    EXPECT_EQ(a.back(), 0x84);
}

// ---- one-wire command mode -------------------------------------------------

TEST_F(ChipBench, RegistersAnswerOnlyAfterActivation)
{
    // Power alone gives "OK" for the power command, yet register reads and writes still fail until
    // activation.
    ASSERT_EQ(ask(QStringLiteral("AVS_MA1")), QStringLiteral("OK"));
    EXPECT_EQ(read(0x00), QStringLiteral("Err"));
    EXPECT_EQ(write(0x85, {1}), QStringLiteral("Err"));
    // Activation also accepts text after the "!", and still answers "OK".
    EXPECT_EQ(ask(QStringLiteral("SEND_ACT!ABC")), QStringLiteral("OK")); // the suffixed form
    EXPECT_EQ(read(0x00), QStringLiteral("129"));
    EXPECT_EQ(write(0x85, {1}), QStringLiteral("OK"));
    EXPECT_EQ(read(0x85), QStringLiteral("1"));
}

TEST_F(ChipBench, ChipIsSilentWithoutPower)
{
    // Activation before any power command fails, because the chip is unpowered.
    EXPECT_EQ(ask(QStringLiteral("SEND_ACT!")), QStringLiteral("Err"));
    powerAndActivate();
    ask(QStringLiteral("POWER_OFF!"));
    ask(QStringLiteral("AVS_MA1"));
    // Re-powering after POWER_OFF! starts the chip outside command mode, so a second activation is
    // needed.
    EXPECT_EQ(read(0x00), QStringLiteral("Err")) << "power-up does not enter command mode";
}

// One way to leave command mode: register writes applied in order, then the time after which the
// chip answers again without activation.
struct LeaveCase {
    const char *name;
    // Order matters. The duration in 0x62 is written before the trigger value in 0x61.
    std::vector<std::pair<int, int>> writes; // address, value, in order
    int backAfterMs;                         // -1: only activation brings it back
};

class LeavingCommandMode : public ChipBench, public ::testing::WithParamInterface<LeaveCase> {};

// Right after the writes, reads fail. For a timed exit the test checks both sides of the edge:
// still "Err" at backAfterMs − 1 and answering 1 ms later.
TEST_P(LeavingCommandMode, ChipAnswersAgainOnlyWhenItShould)
{
    powerAndActivate();
    for (auto [address, value] : GetParam().writes)
        ASSERT_EQ(write(address, {value}), QStringLiteral("OK"));
    EXPECT_EQ(read(0x00), QStringLiteral("Err"));
    if (GetParam().backAfterMs >= 0) {
        wait(GetParam().backAfterMs - 1);
        EXPECT_EQ(read(0x00), QStringLiteral("Err"));
        wait(1);
        EXPECT_EQ(read(0x00), QStringLiteral("129"));
    } else {
        // A minute without activation shows the exit never times out; only SEND_ACT! brings the
        // chip back.
        wait(60000);
        EXPECT_EQ(read(0x00), QStringLiteral("Err"));
        EXPECT_EQ(ask(QStringLiteral("SEND_ACT!")), QStringLiteral("OK"));
        EXPECT_EQ(read(0x00), QStringLiteral("129"));
    }
}

// The 0x62 value sets the exit duration in 50 ms steps: 4 gives 4 × 50 = 200 ms and 255 gives
// 12750 ms, while 0 means until activation.
INSTANTIATE_TEST_SUITE_P(Ways, LeavingCommandMode,
                         ::testing::Values(LeaveCase{"release", {{0x00, 0x24}}, -1},
                                           LeaveCase{"exitForGood", {{0x62, 0}, {0x61, 0x5D}}, -1},
                                           LeaveCase{"exitFor200ms", {{0x62, 4}, {0x61, 0x5D}}, 200},
                                           LeaveCase{"exitFor12750ms", {{0x62, 255}, {0x61, 0x5D}}, 12750}),
                         [](const auto &info) { return std::string(info.param.name); });

// Values other than the ones used in LeavingCommandMode leave the chip in command mode, and 0x61
// reads back 0 instead of keeping the write.
TEST_F(ChipBench, OtherWritesToTheCommandRegistersChangeNothing)
{
    powerAndActivate();
    write(0x00, {0x25});
    write(0x61, {0x5C});
    EXPECT_EQ(read(0x00), QStringLiteral("129"));
    EXPECT_EQ(read(0x61), QStringLiteral("0"));
}

// ---- EEPROM load and programming ----------------------------------------

TEST_F(ChipBench, PowerUpLoadsTheEepromAndReportsLoadingEnded)
{
    // Poking EEPROM and a register directly skips the relay, so nothing is loaded until the next
    // power-up.
    chip().pokeEeprom(0xB1, 0x5A);
    chip().pokeEeprom(0x82, 0xC3);
    chip().pokeRegister(0x85, 0x77); // not EEPROM-backed: lost at power-up
    powerAndActivate();
    EXPECT_EQ(readByte(0xB1), 0x5A);
    EXPECT_EQ(readByte(0x82), 0xC3);
    EXPECT_EQ(readByte(0x85), 0);
    // In STATUS at 0x02, bit 1 says loading ended and bit 2 flags a checksum error, so the mask
    // 0x06 must leave 0x02.
    EXPECT_EQ(readByte(0x02) & 0x06, 0x02) << "loading ended, no CRC error";
}

// Writing 0x33 to 0x30 arms programming, and writing to 0x6A starts it. 0x6A keeps the written
// value (46) until exactly programmingMs have passed, then reads 0.
TEST_F(ChipBench, ProgrammingTakesSixtyMilliseconds)
{
    powerAndActivate();
    write(0x30, {0x33});
    write(0x6A, {0x2E});
    EXPECT_EQ(readByte(0x6A), 46);
    wait(SimChip::programmingMs - 1);
    EXPECT_EQ(readByte(0x6A), 46);
    wait(1);
    EXPECT_EQ(readByte(0x6A), 0);
}

// Whether a burn survives: armed writes 0x33 to 0x30 first, stuck makes programming never finish,
// and powerCutAfterMs cuts power that long after the start.
struct BurnCase {
    const char *name;
    bool armed;
    bool stuck;
    int powerCutAfterMs; // -1: power stays on
    bool persists;
};

class Burning : public ChipBench, public ::testing::WithParamInterface<BurnCase> {};

TEST_P(Burning, EepromKeepsWhatAFinishedProgrammingWrote)
{
    const BurnCase &c = GetParam();
    // The factory bytes at 0xA9–0xAA, read straight from the EEPROM, are what must remain when a
    // burn does not complete.
    const QString factory =
        QStringLiteral("%1 %2").arg(chip().eepromValue(0xA9, now())).arg(chip().eepromValue(0xAA, now()));
    if (c.stuck)
        bench.control(QStringLiteral("burn stuck"));
    powerAndActivate();
    write(0xA9, {0x12, 0x34});
    write(0x30, {c.armed ? 0x33 : 0x00});
    write(0x6A, {0x2E});
    // Without arming, the write to 0x6A does not start programming and reads back 0.
    EXPECT_EQ(readByte(0x6A), c.armed ? 46 : 0);
    if (c.powerCutAfterMs >= 0) {
        wait(c.powerCutAfterMs);
        ask(QStringLiteral("POWER_OFF!"));
    } else {
        wait(10000);
        // A stuck burn still shows its start value after 10 s; a normal one has cleared.
        EXPECT_EQ(readByte(0x6A), c.stuck ? 46 : 0);
    }
    powerCycle();
    // After a power cycle reloads the EEPROM, 0xA9–0xAA read "18 52" (0x12 0x34) only when the
    // burn completed.
    EXPECT_EQ(read(0xA9, 2), c.persists ? QStringLiteral("18 52") : factory);
    const auto image = chip().eepromImage(now());
    // In every case the stored checksum must match the image, so an interrupted burn leaves the
    // old image intact instead of a half-written one.
    EXPECT_EQ(chip().storedCrc(now()), chipCrc16(image.data(), eepromSize));
    EXPECT_EQ(readByte(0x02) & 0x04, 0) << "no CRC error after any of these";
}

// powerCutMidway cuts power at 30 ms, before the 60 ms programming ends, so nothing persists.
INSTANTIATE_TEST_SUITE_P(Outcomes, Burning,
                         ::testing::Values(BurnCase{"armed", true, false, -1, true},
                                           BurnCase{"notArmed", false, false, -1, false},
                                           BurnCase{"stuck", true, true, -1, false},
                                           BurnCase{"powerCutMidway", true, false, 30, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Each EEPROM-backed register gets a distinct pattern, (a × 7) & 0xFF, so a missed or shifted copy
// shows at its address.
TEST_F(ChipBench, BurnCopiesEveryEepromBackedRegister)
{
    powerAndActivate();
    for (int a : eepromAddresses())
        write(a, {(a * 7) & 0xFF});
    write(0x30, {0x33});
    write(0x6A, {0x2E});
    wait(100);
    for (int a : eepromAddresses())
        EXPECT_EQ(chip().eepromValue(a, now()), (a * 7) & 0xFF) << std::hex << a;
}

TEST_F(ChipBench, CorruptedChecksumShowsAtTheNextLoadUntilReprogrammed)
{
    powerAndActivate();
    // The control command answers with text starting "eeprom"; corrupting twice still leaves a bad
    // checksum.
    EXPECT_EQ(bench.control(QStringLiteral("eeprom corrupt")).left(6), QStringLiteral("eeprom"));
    bench.control(QStringLiteral("eeprom corrupt")); // twice is still corrupt
    // The error bit stays clear until the next load, because the checksum is only checked at load
    // time.
    EXPECT_EQ(readByte(0x02) & 0x04, 0) << "only a load checks the checksum";
    powerCycle();
    EXPECT_EQ(readByte(0x02) & 0x04, 0x04);
    // Programming again writes a fresh, valid checksum, so the following load clears the error
    // bit.
    write(0x30, {0x33});
    write(0x6A, {0x2E});
    wait(100);
    powerCycle();
    EXPECT_EQ(readByte(0x02) & 0x04, 0);
}

// ---- STATUS and conversions ---------------------------------------------

struct BridgeCase {
    const char *command;
    // Mask 0x78. Open sets bits 6 and 4 (0x50), short sets bits 5 and 3 (0x28), and a good bridge
    // sets none.
    int faultBits; // STATUS bits 6–3
};

class BridgeFaults : public ChipBench, public ::testing::WithParamInterface<BridgeCase> {};

TEST_P(BridgeFaults, ShowInStatusBitsSixToThree)
{
    powerAndActivate();
    bench.control(QString::fromLatin1(GetParam().command));
    EXPECT_EQ(readByte(0x02) & 0x78, GetParam().faultBits);
}

// substr(7) removes the "bridge " prefix, so the tests are named ok, open and short.
INSTANTIATE_TEST_SUITE_P(States, BridgeFaults,
                         ::testing::Values(BridgeCase{"bridge ok", 0x00}, BridgeCase{"bridge open", 0x50},
                                           BridgeCase{"bridge short", 0x28}),
                         [](const auto &info) { return std::string(info.param.command).substr(7); });

// Bit 0 of STATUS is set only by a new result not yet read. Reading 0x06–0x08 clears it, and
// conversions stopped by 0x30 = 0 never set it.
TEST_F(ChipBench, DataReadyMeansAResultNotYetFetched)
{
    powerAndActivate();
    write(0xA4, {0xA4}); // 150 Hz: a conversion every 6.7 ms
    write(0x30, {0});
    read(0x06, 3);
    wait(50);
    EXPECT_EQ(readByte(0x02) & 1, 0) << "stopped: nothing new";
    write(0x30, {3});
    EXPECT_EQ(readByte(0x02) & 1, 0);
    // Seven milliseconds covers one 6.7 ms conversion, so exactly one new result is ready.
    wait(7);
    EXPECT_EQ(readByte(0x02) & 1, 1);
    read(0x06, 3);
    EXPECT_EQ(readByte(0x02) & 1, 0);
    wait(7);
    EXPECT_EQ(readByte(0x02) & 1, 1);
}

TEST_F(ChipBench, DisabledDataRateConvertsNothing)
{
    powerAndActivate();
    // With this data-rate setting in 0xA4, no result ever arrives, even after 5 s.
    write(0xA4, {0xAE});
    write(0x30, {0});
    write(0x30, {3});
    wait(5000);
    EXPECT_EQ(readByte(0x02) & 1, 0);
}

// gainCode goes into the upper nibble of 0xA4 and gain is its factor. vref25 picks a 2.5 V
// reference over 4 V, and swap reverses bridge polarity.
struct ConversionCase {
    int gainCode;
    double gain;
    bool vref25;
    bool swap;
    double pressure;
    bool saturates;
};

class PressureConversion : public ChipBench, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(PressureConversion, FollowsGainReferenceAndPolarity)
{
    const ConversionCase &c = GetParam();
    // With noise off, the 24-bit raw result is predictable to half a count.
    bench.sensor().setNoiseCounts(0);
    bench.sensor().setPressure(c.pressure);
    powerAndActivate();
    write(0x30, {0});
    write(0xA2, {c.vref25 ? 0x13 : 0x03});
    write(0xA5, {c.swap ? 0x03 : 0x01}); // raw results
    write(0xA4, {(c.gainCode << 4) | 4});
    write(0x30, {3});
    wait(20);
    const double volts = bench.sensor().bridgeMillivolts() / 1000.0;
    // Expected counts = ±gain × bridge volts / reference × 2^23; at full scale the result is 2^23.
    double expected = (c.swap ? -1 : 1) * c.gain * volts / (c.vref25 ? 2.5 : 4.0) * 8388608.0;
    // Results beyond range stop at ±8388607 (2^23 − 1), in both polarities.
    if (c.saturates)
        expected = expected > 0 ? 8388607 : -8388607;
    EXPECT_NEAR(read24(0x06), expected, 0.5001);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PressureConversion,
    ::testing::Values(ConversionCase{0, 1, false, false, 1.0, false}, ConversionCase{10, 64, false, false, 0.5, false},
                      ConversionCase{10, 64, true, false, 0.5, false}, ConversionCase{10, 64, false, true, 0.5, false},
                      ConversionCase{5, 12, false, false, 0.0, false}, ConversionCase{15, 1, false, false, 1.0, false},
                      ConversionCase{14, 256, false, false, 1.0, true},
                      ConversionCase{14, 256, false, true, 1.0, true}));

struct StoredCase {
    const char *name;
    // Gain word 0x8000 is a factor of 1, so 0x4000 halves the result and 0xC000 gives 1.5, read as
    // unsigned.
    int gainWord;     // 0xAF–0xB0
    int outputOffset; // 0xCE
    // Output offset 64 adds 4194304 (half of 2^23), matching the factor and shift of the
    // outputOffsetHalf row.
    double factor;    // y * 2^23 = factor * raw + shift
    double shift;
};

class StoredPressure : public ChipBench, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredPressure, IsCompensatedUnlessRawIsSelected)
{
    const StoredCase &c = GetParam();
    // Every temperature and nonlinearity coefficient is zeroed, so only the gain word and the
    // output offset shape the compensated result.
    bench.sensor().setNoiseCounts(0);
    bench.sensor().setPressure(0.7);
    powerAndActivate();
    write(0x30, {0});
    write(0xA4, {0xA4});
    write(0xD7, {0});                                        // n = 0
    write(0xC9, {0, 0, 0});                                  // OFF = 0
    write(0xCC, {0, 0});                                     // S = 0
    write(0xA9, {0, 0, 0, 0});                               // offset, CT1
    write(0xAD, {0, 0, c.gainWord >> 8, c.gainWord & 0xFF}); // CT2, gain
    write(0xB1, {0, 0, 0, 0});                               // STC1, STC2
    write(0xB5, {0, 0, 0, 0});                               // KS, K3
    write(0xCE, {c.outputOffset});
    // Bit 0 of 0xA5 selects raw results. The raw value is taken with it set, then it is cleared to
    // get the compensated value from the same pressure.
    write(0xA5, {0x01});
    write(0x30, {3});
    wait(20);
    const int raw = read24(0x06);
    write(0xA5, {0x00});
    wait(20);
    EXPECT_NEAR(read24(0x06), c.factor * raw + c.shift, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Coefficients, StoredPressure,
                         ::testing::Values(StoredCase{"halfGain", 0x4000, 0, 0.5, 0.0},
                                           StoredCase{"outputOffsetHalf", 0x4000, 64, 0.5, 4194304.0},
                                           StoredCase{"gainAboveOneReadsUnsigned", 0xC000, 0, 1.5, 0.0}),
                         [](const auto &info) { return std::string(info.param.name); });

// The temperature result at 0x09 is degrees Celsius × 65536, so 25 °C reads 1638400. A 150 ms wait
// lets a new result replace the old one.
TEST_F(ChipBench, TemperatureResultIsCelsiusTimes65536)
{
    powerAndActivate();
    for (double t : {25.0, -20.5, 85.0}) {
        bench.control(QStringLiteral("temp %1").arg(t));
        wait(150);
        EXPECT_EQ(read24(0x09), std::lround(t * 65536.0)) << t;
    }
}

// A second bench with the same seed must give the same 40 raw readings. Their spread must be above
// zero yet at most 16 counts.
TEST_F(ChipBench, ConverterNoiseIsAFewCountsAndRepeatsWithTheSeed)
{
    SimBench twin{7};
    std::vector<int> mine, theirs;
    for (SimBench *b : {&bench, &twin}) {
        b->answer(QStringLiteral("AVS_MA1"));
        b->answer(QStringLiteral("SEND_ACT!"));
        // Writes 1 to 0xA5 (165) for raw results; the loop then reads the three bytes at 0x06,
        // unsigned, without sign extension.
        b->answer(QStringLiteral("OWIWA=165N=0D=1"));
        for (int k = 0; k < 40; ++k) {
            b->virtualClock()->sleepMs(100);
            const QStringList p = b->answer(QStringLiteral("OWIRA=6N=2")).split(QLatin1Char(' '));
            (b == &bench ? mine : theirs).push_back((p[0].toInt() << 16) | (p[1].toInt() << 8) | p[2].toInt());
        }
    }
    EXPECT_EQ(mine, theirs);
    const auto [lo, hi] = std::minmax_element(mine.begin(), mine.end());
    EXPECT_GT(*hi - *lo, 0);
    EXPECT_LE(*hi - *lo, 16);
}

// ---- the output ----------------------------------------------------------

struct DirectEndCase {
    const char *name;
    bool ends;
};

class DirectDacMode : public ChipBench, public ::testing::WithParamInterface<DirectEndCase> {};

// Writing the DAC word 0x12–0x13 starts direct DAC mode. Code 0x8000 is half of 65536, so with
// stage errors zeroed it gives 12 mA of the 24 mA full scale.
TEST_P(DirectDacMode, EndsOnReleaseActivationAndPowerOffOnly)
{
    chip().outputStage().setErrors(Kind::Current, {});
    powerAndActivate();
    wait(200); // the compensation has produced an output
    const int compensated = chip().outputDacCode(now());
    write(0x12, {0x80, 0x00});
    EXPECT_TRUE(chip().directDac());
    EXPECT_DOUBLE_EQ(chip().output(now()), 12.0);

    const std::string how = GetParam().name;
    if (how == "release") {
        write(0x00, {0x24});
    } else if (how == "activation") {
        ask(QStringLiteral("SEND_ACT!"));
    } else if (how == "powerOff") {
        ask(QStringLiteral("POWER_OFF!"));
        ask(QStringLiteral("AVS_MA1"));
        wait(200);
    } else if (how == "exitForGood") {
        write(0x62, {0});
        write(0x61, {0x5D});
    } else if (how == "stopConversions") {
        write(0x30, {0});
    }
    EXPECT_EQ(chip().directDac(), !GetParam().ends);
    if (GetParam().ends)
        EXPECT_NEAR(chip().outputDacCode(now()), compensated, 2);
    else
        EXPECT_DOUBLE_EQ(chip().output(now()), 12.0);
}

INSTANTIATE_TEST_SUITE_P(Events, DirectDacMode,
                         ::testing::Values(DirectEndCase{"release", true}, DirectEndCase{"activation", true},
                                           DirectEndCase{"powerOff", true}, DirectEndCase{"exitForGood", false},
                                           DirectEndCase{"stopConversions", false}),
                         [](const auto &info) { return std::string(info.param.name); });

struct DirectCorrectionCase {
    const char *name;
    int offsetWord; // o, 0xC5–0xC6
    int gainWord;   // g, 0xC7–0xC8
    int code;       // written to 0x12–0x13
    // For the offset row, 32768 − 68 × 65535 / 32767 = 32631.998, which rounds to 32632. For
    // limitedAtTop, (1 + 32767/65535) × 65535 ≈ 98302, which is limited to 65535.
    int expected;   // (1 + g / 65535) · (N − o · 65535 / 32767), rounded, 0–65535
};

class DirectDacCorrection : public ChipBench, public ::testing::WithParamInterface<DirectCorrectionCase> {};

TEST_P(DirectDacCorrection, TheCorrectionWordsApplyToTheDirectCode)
{
    const DirectCorrectionCase &c = GetParam();
    powerAndActivate();
    write(0xC5, {(c.offsetWord >> 8) & 0xFF, c.offsetWord & 0xFF, (c.gainWord >> 8) & 0xFF, c.gainWord & 0xFF});
    write(0x12, {c.code >> 8, c.code & 0xFF});
    EXPECT_TRUE(chip().directDac());
    EXPECT_EQ(chip().outputDacCode(now()), c.expected);
}

// negativeGain: 54613 × (1 − 649/65535) ≈ 54072.2, which rounds to 54072. limitedAtZero: 1000 −
// 2000 × 65535/32767 is below zero, so the result is 0.
INSTANTIATE_TEST_SUITE_P(Words, DirectDacCorrection,
                         ::testing::Values(DirectCorrectionCase{"none", 0, 0, 32768, 32768},
                                           DirectCorrectionCase{"offset", 68, 0, 32768,
                                                                32632}, // 32768 - 68 * 65535 / 32767
                                           DirectCorrectionCase{"negativeGain", 0, -649, 54613, 54072},
                                           DirectCorrectionCase{"both", 149, -591, 10923, 10529},
                                           DirectCorrectionCase{"limitedAtZero", 2000, 0, 1000, 0},
                                           DirectCorrectionCase{"limitedAtTop", 0, 32767, 65535, 65535}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChipBench, AFreshChipHoldsConfigurationBitsOfItsOwn)
{
    powerAndActivate();
    const int a1 = readByte(0xA1);
    // A fresh chip's 0xA1 has set bits beyond 0x08, while bit 1, the one-wire disable, is clear.
    EXPECT_NE(a1 & ~0x08, 0) << "0xA1 has bits a blind write of 0x08 would clear";
    EXPECT_EQ(a1 & 0x02, 0) << "the one-wire interface is not disabled";
    EXPECT_NE(read(0x80, 4), QStringLiteral("0 0 0 0"));
    EXPECT_EQ(read(0xC5, 4), QStringLiteral("0 0 0 0")) << "no DAC calibration yet";
}

TEST_F(ChipBench, ABoardCalibratedBeforePutsTheNominalCodesOnFourAndTwentyMilliamps)
{
    // Stage errors of +0.3 % gain and −0.03 mA offset, which the preset's DAC words must cancel.
    chip().outputStage().setErrors(Kind::Current, {0.003, -0.03});
    EXPECT_EQ(bench.control(QStringLiteral("chip preset calibrated")), QStringLiteral("chip preset calibrated loaded"));
    powerAndActivate();
    EXPECT_NE(read(0xC5, 4), QStringLiteral("0 0 0 0"));
    EXPECT_EQ(readByte(0xA5) & 0x01, 0) << "calibrated results stored";
    EXPECT_NE(read(0xBC, 3), QStringLiteral("1 0 0")) << "a migrated range";
    EXPECT_NE(read(0xB5, 2), QStringLiteral("0 0"));
    // 10923 / 65536 × 24 ≈ 4.000 and 54613 / 65536 × 24 ≈ 20.000, the nominal 4 and 20 mA codes.
    for (auto [code, milliamps] : {std::pair{10923, 4.0}, std::pair{54613, 20.0}}) {
        write(0x12, {code >> 8, code & 0xFF});
        EXPECT_NEAR(chip().output(now()), milliamps, 0.002) << code;
    }
    // Zeroed words give the stage's own error back.
    write(0xC5, {0, 0, 0, 0});
    // Without correction, 20 × 1.003 − 0.03 = 20.03 mA, which misses 20 by more than 0.02.
    EXPECT_GT(std::fabs(chip().output(now()) - 20.0), 0.02);
}

TEST_F(ChipBench, APresetLoadsAtOnceOnAPoweredBoardAndSurvivesPowerCycles)
{
    powerAndActivate();
    write(0x12, {0x80, 0x00});
    bench.control(QStringLiteral("chip preset calibrated"));
    // Loading a preset replaces the chip as if newly placed. It leaves command mode and direct DAC
    // mode, and 0xA5 bit 0 reads 0 straight from the chip.
    EXPECT_EQ(read(0x00), QStringLiteral("Err")) << "a board put on the socket is not in command mode";
    EXPECT_FALSE(chip().directDac());
    EXPECT_EQ(chip().registerValue(0xA5, now()) & 0x01, 0);
    powerCycle();
    const QString words = read(0xC5, 4);
    EXPECT_NE(words, QStringLiteral("0 0 0 0"));
    EXPECT_EQ(readByte(0x02) & 0x04, 0) << "the preset's checksum is valid";
    bench.control(QStringLiteral("chip preset factory"));
    // Only activation is needed after the factory preset, because loading it drops command mode.
    ask(QStringLiteral("SEND_ACT!"));
    EXPECT_EQ(read(0xC5, 4), QStringLiteral("0 0 0 0"));
    EXPECT_EQ(bench.control(QStringLiteral("chip preset nonsense")).left(6), QStringLiteral("usage:"));
}

struct StageCase {
    const char *powerCommand;
    Kind kind;
    double fullScale;
};

class OutputStage : public ChipBench, public ::testing::WithParamInterface<StageCase> {};

TEST_P(OutputStage, SetErrorsApplyToTheModesFullScale)
{
    const StageCase &c = GetParam();
    // The errors are a relative gain and an offset in output units. For current mode a quarter
    // code gives 24 × 0.25 × 1.005 + 0.05 = 6.08 mA.
    chip().outputStage().setErrors(c.kind, {0.005, 0.05});
    powerAndActivate(c.powerCommand);
    write(0x12, {0x40, 0x00}); // a quarter of the DAC range
    EXPECT_NEAR(bench.adapter().trueOutput(now()), c.fullScale * 0.25 * 1.005 + 0.05, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Modes, OutputStage,
                         ::testing::Values(StageCase{"AVS_MA1", Kind::Current, 24.0},
                                           StageCase{"AVS_VO1", Kind::Voltage, 5.03},
                                           StageCase{"AVS_VO2", Kind::Voltage, 5.03},
                                           StageCase{"AVS_VO3", Kind::Voltage, 11.0}));

TEST(OutputStageErrors, AreAFewTenthsOfAPercentAndFollowTheSeed)
{
    // The errors depend only on the seed: equal seeds match and seeds 1 and 2 differ.
    const SimOutputStage a(1), b(1), c(2);
    EXPECT_EQ(a.errors(Kind::Current).gain, b.errors(Kind::Current).gain);
    EXPECT_NE(a.errors(Kind::Current).gain, c.errors(Kind::Current).gain);
    for (std::uint32_t seed = 1; seed < 50; ++seed) {
        const SimOutputStage s(seed);
        for (Kind k : {Kind::Current, Kind::Voltage}) {
            const double fs = k == Kind::Current ? 24.0 : 5.03;
            // For seeds 1–49 in both modes, |gain| lies between 0.1 % and 0.4 %, and |offset|
            // between 0.05 % and 0.2 % of full scale.
            EXPECT_GE(std::fabs(s.errors(k).gain), 0.001);
            EXPECT_LE(std::fabs(s.errors(k).gain), 0.004);
            EXPECT_GE(std::fabs(s.errors(k).offset) / fs, 0.0005);
            EXPECT_LE(std::fabs(s.errors(k).offset) / fs, 0.002);
        }
    }
}

class DacCorrection : public ChipBench, public ::testing::WithParamInterface<StageCase> {};

TEST_P(DacCorrection, CalibratedWordsPutTheNominalPointsOnTarget)
{
    const StageCase &c = GetParam();
    chip().outputStage().setErrors(c.kind, {0.005, c.kind == Kind::Current ? 0.05 : -0.02});
    powerAndActivate(c.powerCommand);
    // The calibration targets are 4 and 20 mA in current mode, and one sixth and five sixths of
    // full scale in voltage mode.
    const double yLo = c.kind == Kind::Current ? 4.0 : c.fullScale / 6.0;
    const double yHi = c.kind == Kind::Current ? 20.0 : c.fullScale * 5.0 / 6.0;
    calibrateDac(yLo, yHi);

    // A compensation that outputs a fixed fraction z of full scale: gain 0,
    // OS 0, and z = 1 * (0 - scale offset).
    ask(QStringLiteral("SEND_ACT!"));
    write(0xAF, {0, 0});
    write(0xCE, {0});
    write(0xA7, {0, 0});
    write(0xBC, {1, 0, 0});
    for (auto [z, target] : {std::pair{1.0 / 6.0, yLo}, std::pair{5.0 / 6.0, yHi}}) {
        // The scale offset is −z in 24-bit two's complement. For z = 1/6 that is −1398101, masked
        // to 0xEAAAAB, and z then lands on yLo.
        const int code = int(std::lround(-z * 8388608.0)) & 0xFFFFFF;
        write(0xB9, {code >> 16, (code >> 8) & 0xFF, code & 0xFF});
        wait(200);
        EXPECT_NEAR(chip().output(now()), target, 0.002) << z;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DacCorrection,
                         ::testing::Values(StageCase{"AVS_MA1", Kind::Current, 24.0},
                                           StageCase{"AVS_VO2", Kind::Voltage, 5.03},
                                           StageCase{"AVS_VO3", Kind::Voltage, 11.0}));

// The output is full scale × gain × (OS/128 − signed offset/2^23), limited by the clamps. Gain
// 0x010000 is 1, and 0x800000 counts as +1.
struct ScalingCase {
    const char *name;
    int outputOffset; // 0xCE: y = OS with gain 0
    int scaleGain;    // 0xBC–0xBE
    int scaleOffset;  // 0xB9–0xBB
    int clampHigh, clampLow;
    double milliamps;
};

class RangeScaling : public ChipBench, public ::testing::WithParamInterface<ScalingCase> {};

TEST_P(RangeScaling, ScalesThenClampsTheOutput)
{
    const ScalingCase &c = GetParam();
    chip().outputStage().setErrors(Kind::Current, {});
    powerAndActivate();
    write(0xAF, {0, 0});
    write(0xC5, {0, 0, 0, 0});
    write(0xCE, {c.outputOffset});
    write(0xB9, {(c.scaleOffset >> 16) & 0xFF, (c.scaleOffset >> 8) & 0xFF, c.scaleOffset & 0xFF});
    write(0xBC, {c.scaleGain >> 16, (c.scaleGain >> 8) & 0xFF, c.scaleGain & 0xFF});
    write(0xA7, {c.clampHigh, c.clampLow});
    wait(200);
    EXPECT_NEAR(chip().output(now()), c.milliamps, 0.001);
}

// unity gives 64/128 × 24 = 12 mA. negativeOffset reads 0xF33333 as about −0.1, so 1.5 × (0.25 +
// 0.1) × 24 = 12.6 mA. Under these clamps, OS 127 would give 23.8 but is held at 22.5, and
// negative values stop at 3.516.
INSTANTIATE_TEST_SUITE_P(
    Settings, RangeScaling,
    ::testing::Values(ScalingCase{"unity", 64, 0x010000, 0, 0, 0, 12.0},
                      ScalingCase{"offsetBeforeGain", 64, 0x020000, 0x200000, 0, 0, 12.0}, // 2 * (0.5 - 0.25)
                      ScalingCase{"negativeOffset", 32, 0x018000, 0xF33333, 0, 0, 12.6},   // 1.5 * (0.25 + 0.1)
                      ScalingCase{"highClamp", 127, 0x010000, 0, 32, 75, 22.5},
                      ScalingCase{"lowClamp", 0, 0x010000, 0, 32, 75, 3.516},
                      ScalingCase{"offsetCode800000IsPlusOne", 64, 0x010000, 0x800000, 32, 75, 3.516}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChipBench, FreshBoardIsRoughlyFourToTwentyButOffByPercent)
{
    powerAndActivate();
    auto outputAt = [&](double p, double t) {
        bench.sensor().setPressure(p);
        bench.sensor().setTemperature(t);
        wait(200);
        return chip().output(now());
    };
    // An uncalibrated board maps pressure 0 and 1 to within 0.3 mA of 4 and 20.
    EXPECT_NEAR(outputAt(0.0, 25), 4.0, 0.3);
    EXPECT_NEAR(outputAt(1.0, 25), 20.0, 0.3);
    const double mid = outputAt(0.5, 25);
    // Mid-scale misses 12 mA by 0.08–0.8 mA, and at 85 °C it moves by more than 0.1 mA, so
    // calibration has something to correct.
    EXPECT_GT(std::fabs(mid - 12.0), 0.08) << "nonlinearity shows";
    EXPECT_LT(std::fabs(mid - 12.0), 0.8);
    EXPECT_GT(std::fabs(outputAt(0.5, 85) - mid), 0.1) << "temperature drift shows";
}

TEST_F(ChipBench, OutputHoldsWhileConversionsAreStopped)
{
    powerAndActivate();
    bench.sensor().setPressure(0.2);
    wait(200);
    // While 0x30 is 0, the last output holds even though pressure rises to 0.9.
    write(0x30, {0});
    const double held = chip().output(now());
    bench.sensor().setPressure(0.9);
    wait(500);
    EXPECT_DOUBLE_EQ(chip().output(now()), held);
    write(0x30, {3});
    wait(200);
    // Once conversions resume, 0.9 instead of 0.2 of full pressure raises the output by more than
    // 5 mA.
    EXPECT_GT(chip().output(now()), held + 5.0);
}

// ---- faults --------------------------------------------------------------

TEST_F(ChipBench, SilentChipAnswersNothingButKeepsDrivingTheOutput)
{
    powerAndActivate();
    wait(200);
    const double before = chip().output(now());
    // A silent chip refuses every relay command, activation included, but its output stays within
    // 0.001 of before.
    bench.control(QStringLiteral("chip silent"));
    EXPECT_EQ(read(0x00), QStringLiteral("Err"));
    EXPECT_EQ(write(0x30, {0}), QStringLiteral("Err"));
    EXPECT_EQ(ask(QStringLiteral("SEND_ACT!")), QStringLiteral("Err"));
    wait(200);
    EXPECT_NEAR(chip().output(now()), before, 0.001);
    bench.control(QStringLiteral("chip ok"));
    // Once the chip is back to normal it still needs activation before it answers.
    EXPECT_EQ(ask(QStringLiteral("SEND_ACT!")), QStringLiteral("OK"));
    EXPECT_EQ(read(0x00), QStringLiteral("129"));
}

TEST_F(ChipBench, OpenBridgeDrivesTheOutputToTheHighClamp)
{
    chip().outputStage().setErrors(Kind::Current, {});
    powerAndActivate();
    bench.control(QStringLiteral("bridge open"));
    wait(200);
    // An open bridge drives the output to the high clamp, the same 22.5 mA as the highClamp
    // scaling case.
    EXPECT_NEAR(chip().output(now()), 22.5, 0.001);
}

} // namespace
} // namespace rx::sim::testing
