/*
 * Runs the chip operations against the simulated chip through the ChipOpsBench fixture: one-wire
 * writes, the full register read, the EEPROM burn, single-register commands, the DAC output test
 * and the communication test. Most tests power and activate the chip first, or only power it so it
 * stays silent. They then run one operation on the fixture's shared RAM image. Each checks three
 * things: the lines sent to the adapter, the chip's registers or EEPROM, and what the recording
 * view and prompt were told. Failures are injected through the fixture's flaky register values,
 * reply filters and bench fault commands.
 */
#include "chip/communicationtest.h"
#include "chip/dacoutputtest.h"
#include "chip/eepromburn.h"
#include "chip/fullread.h"
#include "chip/imagecrc.h"
#include "chip/registercommands.h"
#include "chip/registermap.h"
#include "chipopsfixture.h"
#include "qstringprint.h"

#include <gtest/gtest.h>

#include <vector>

using namespace rx;
using namespace rx::chip;
using namespace rx::chip::testing;

namespace {

// N is the count less one, as spoilReadsAt builds it, so N=3 reads the four registers from
// `address`: one group of the full read.
QString groupRead(int address)
{
    return QStringLiteral("OWIRA=%1N=3").arg(address);
}

// ---------------------------------------------------------------- OWI_WRITE

struct WireCase {
    // The register as hex text in either case, as OWI_WRITE takes it. `address` is the same
    // register as a number, and `bytes` are the image values placed there.
    const char *adder;
    int num;
    int address;
    std::vector<int> bytes;
    const char *wire;
};
// Names each parameter in test output by its OWI_WRITE arguments.
void PrintTo(const WireCase &c, std::ostream *out)
{
    *out << "OWI_WRITE " << c.adder << ", " << c.num;
}

class OwiWriteWire : public ChipOpsBench, public ::testing::WithParamInterface<WireCase> {};

TEST_P(OwiWriteWire, SendsImageBytesInParameterLettersAndTheChipTakesThem)
{
    const WireCase &c = GetParam();
    powerAndActivate();
    // One image byte per register from `address` on, so the image holds what the write must send.
    for (std::size_t k = 0; k < c.bytes.size(); ++k)
        image.set(c.address + int(k), std::uint8_t(c.bytes[k]));

    owi.OWI_WRITE(QString::fromLatin1(c.adder), c.num);

    // The whole write is one line: address and values in decimal, values under the letters D, E,
    // F, G in order. "c5" with num 3 sends four values, 1, 43, 255 and 0.
    ASSERT_EQ(sent().size(), 1);
    EXPECT_EQ(sent().first(), QString::fromLatin1(c.wire));
    for (std::size_t k = 0; k < c.bytes.size(); ++k)
        EXPECT_EQ(chip().registerValue(c.address + int(k), now()), c.bytes[k]) << "register " << c.address + k;
}

INSTANTIATE_TEST_SUITE_P(Examples, OwiWriteWire,
                         ::testing::Values(WireCase{"a5", 0, 0xA5, {0x3F}, "OWIWA=165N=0D=63"},
                                           WireCase{"A5", 0, 0xA5, {0x07}, "OWIWA=165N=0D=7"},
                                           WireCase{"30", 0, 0x30, {0x33}, "OWIWA=48N=0D=51"},
                                           WireCase{
                                               "c5", 3, 0xC5, {0x01, 0x2B, 0xFF, 0x00}, "OWIWA=197N=3D=1E=43F=255G=0"},
                                           WireCase{"12", 1, 0x12, {0x03, 0xE8}, "OWIWA=18N=1D=3E=232"}));

// ---------------------------------------------------------------- full read

class FullReadOnSim : public ChipOpsBench {
protected:
    // Reads into the fixture's image and reports to the recording view.
    FullRead read{owi, view};

    // Compares image and chip register by register, both ends included.
    void expectImageEqualsChip(int from, int to)
    {
        for (int a = from; a <= to; ++a)
            EXPECT_EQ(image.at(a), chip().registerValue(a, now())) << "register 0x" << std::hex << a;
    }
};

TEST_F(FullReadOnSim, FillsTheImageFromTheChipAndMarksStepThreeDone)
{
    powerAndActivate();
    // A value the fresh image does not hold, so matching it proves the read stored it.
    chip().pokeRegister(0xB2, 0x5C); // something a fresh image cannot hold by chance
    image.set(0x50, 0x77);
    image.set(0xDC, 0x55);

    // Mode "1" reads every group, mode "0" keeps part of the image; see the test below.
    ASSERT_EQ(read.OWI_READ_ALL(QStringLiteral("1")), FullRead::Result::Done);

    // The read covers 0x80 through 0xDB in groups of four starting at 0x80, 0x84, … 0xD8.
    expectImageEqualsChip(0x80, 0xDB);
    EXPECT_EQ(image.at(0xB2), 0x5C);
    EXPECT_EQ(image.at(0x50), 0x77) << "outside the read";
    EXPECT_EQ(image.at(0xDC), 0x55) << "outside the read";

    using namespace control;
    EXPECT_EQ(view.face(Command_OWI_READ), ButtonFace::Green);
    EXPECT_EQ(view.face(Command_WR_ACT), ButtonFace::Green);
    // The buttons of later steps are set back to their plain face.
    for (const QString &later : {Command_dac_jz, Command_set_ok, Command_EEPROM_WR, Command_XUJS}) {
        EXPECT_TRUE(view.faceWasSet(later)) << later.toStdString();
        EXPECT_EQ(view.face(later), ButtonFace::Face) << later.toStdString();
    }
    EXPECT_TRUE(view.isEnabled(Command_OWI_READ));
    // The status is cleared first and shows the done text at the end.
    EXPECT_EQ(view.statuses, (QStringList{QString(), FullRead::readDoneText}));
    EXPECT_EQ(view.pollingStops, 1);
    EXPECT_EQ(view.gridRefreshes, 1);
    EXPECT_EQ(view.optionRefreshes, 1);

    // Progress is reported per group at its start address, 0x80 through 0xD8 (23 values), then
    // reset to 0.
    EXPECT_EQ(view.progressMaximum, 255);
    std::vector<int> expectedProgress;
    for (int a = 0x80; a <= 0xD8; a += 4)
        expectedProgress.push_back(a);
    expectedProgress.push_back(0);
    EXPECT_EQ(view.progress, expectedProgress);

    // Before the groups come a probe read of register 207, EGR, OWISTART and a read of register 0.
    // The read ends with UNEGR, and without failures each group is read once.
    ASSERT_GE(sent().size(), 5);
    EXPECT_EQ(sent().mid(0, 4), (QStringList{QStringLiteral("OWIRA=207N=0"), QStringLiteral("EGR"),
                                             QStringLiteral("OWISTART"), QStringLiteral("OWIRA=0N=0")}));
    EXPECT_EQ(sent().count(groupRead(0x80)), 1);
    EXPECT_EQ(sent().last(), QStringLiteral("UNEGR"));
}

TEST_F(FullReadOnSim, ModeZeroKeepsTheImagesDacCorrection)
{
    powerAndActivate();
    // Mode "0" keeps the image's bytes at 0xC5 through 0xC8 although the chip holds 0xA0 through
    // 0xA3 there. 0xC4 and 0xC9, which share those groups, are still read.
    const std::vector<std::uint8_t> kept{0x01, 0x02, 0x03, 0x04};
    for (int k = 0; k < 4; ++k) {
        image.set(0xC5 + k, kept[k]);
        chip().pokeRegister(0xC5 + k, std::uint8_t(0xA0 + k));
    }
    chip().pokeRegister(0xC4, 0x44);

    ASSERT_EQ(read.OWI_READ_ALL(QStringLiteral("0")), FullRead::Result::Done);

    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(image.at(0xC5 + k), kept[k]);
    EXPECT_EQ(image.at(0xC4), 0x44);
    EXPECT_EQ(image.at(0xC9), chip().registerValue(0xC9, now()));
    EXPECT_NE(image.at(0xC9), 0) << "the chip's raw offset was read";
}

TEST_F(FullReadOnSim, UnreachableBoardOnlyResetsTheButtons)
{
    // Powered but never activated: the chip does not answer.
    link.Comm_Send(QStringLiteral("AVS_MA1"), 800);
    bench.adapter().clearLog();

    // Only the probe read goes out. The two buttons return to face 0, and the image stays equal to
    // a fresh one.
    EXPECT_EQ(read.OWI_READ_ALL(QStringLiteral("1")), FullRead::Result::Unreachable);

    EXPECT_EQ(view.events,
              (QStringList{QStringLiteral("face Command_OWI_READ 0"), QStringLiteral("face Command_WR_ACT 0")}));
    EXPECT_EQ(sent(), QStringList{QStringLiteral("OWIRA=207N=0")});
    EXPECT_EQ(image, RamImage(ProgramProfile::rx40m()));
}

TEST_F(FullReadOnSim, ChipNotInCommandModeStopsWithTheFailureText)
{
    powerAndActivate();
    // Register 0 reads 0x80 on every read, which the read takes as the chip not in command mode.
    flaky->fixedValues[0x00] = 0x80;

    EXPECT_EQ(read.OWI_READ_ALL(QStringLiteral("1")), FullRead::Result::ChipNotAnswering);

    EXPECT_EQ(view.statuses.last(), FullRead::readFailedText);
    EXPECT_EQ(view.face(control::Command_OWI_READ), ButtonFace::Face);
    EXPECT_EQ(view.face(control::Command_WR_ACT), ButtonFace::Face);
    EXPECT_TRUE(view.isEnabled(control::Command_OWI_READ));
    // Polling was stopped before the check and stays stopped after the failure.
    EXPECT_EQ(view.pollingStops, 1) << "Timer_adc stays stopped";
    EXPECT_FALSE(sent().contains(groupRead(0x80)));
    EXPECT_FALSE(sent().contains(QStringLiteral("UNEGR")));
    EXPECT_EQ(view.gridRefreshes, 0);
}

TEST_F(FullReadOnSim, GroupThatFailsThenAnswersIsReadAgain)
{
    powerAndActivate();
    // The 0xA4 group fails one time fewer than the try limit, so its last try succeeds. Each
    // failure shows the failed text and lets the window run once.
    flaky->failingReads[0xA4] = FullRead::triesPerGroup - 1;

    ASSERT_EQ(read.OWI_READ_ALL(QStringLiteral("1")), FullRead::Result::Done);

    expectImageEqualsChip(0x80, 0xDB);
    EXPECT_EQ(sent().count(groupRead(0xA4)), FullRead::triesPerGroup);
    EXPECT_EQ(view.statuses.count(FullRead::readFailedText), FullRead::triesPerGroup - 1);
    EXPECT_EQ(view.statuses.last(), FullRead::readDoneText);
    EXPECT_EQ(view.responsiveCalls, FullRead::triesPerGroup - 1) << "the window runs between tries";
    EXPECT_EQ(view.face(control::Command_OWI_READ), ButtonFace::Green);
}

TEST_F(FullReadOnSim, GroupThatNeverAnswersEndsTheReadAtTheBound)
{
    powerAndActivate();
    // 1000 failures exceed any try count. The read gives up at 0xC8 after triesPerGroup tries and
    // never reaches 0xCC.
    flaky->failingReads[0xC8] = 1000;

    EXPECT_EQ(read.OWI_READ_ALL(QStringLiteral("1")), FullRead::Result::GroupFailed);

    EXPECT_EQ(read.failedGroup(), 0xC8);
    EXPECT_EQ(sent().count(groupRead(0xC8)), FullRead::triesPerGroup);
    EXPECT_FALSE(sent().contains(groupRead(0xCC)));
    EXPECT_FALSE(sent().contains(QStringLiteral("UNEGR")));
    EXPECT_EQ(view.statuses.last(), FullRead::readFailedText);
    EXPECT_EQ(view.face(control::Command_OWI_READ), ButtonFace::Face);
    EXPECT_EQ(view.face(control::Command_WR_ACT), ButtonFace::Face);
    EXPECT_TRUE(view.isEnabled(control::Command_OWI_READ));
    // Progress is reported only after a group is stored, so 0xC4 is the last before the reset and
    // the failed 0xC8 never appears.
    ASSERT_GE(view.progress.size(), 2u);
    EXPECT_EQ(view.progress[view.progress.size() - 2], 0xC4);
    EXPECT_EQ(view.progress.back(), 0);
    EXPECT_EQ(view.gridRefreshes, 0);
    // Groups before the failing one were stored, the rest was not.
    expectImageEqualsChip(0x80, 0xC7);
    // 0xC9 is in the failed group and keeps the fresh image's 0.
    EXPECT_EQ(image.at(0xC9), 0);
}

// A register-read reply that does not hold exactly the asked-for byte values
// is a failed read wherever it is parsed: in the full read (retried, then the
// read ends as for "Err") and in every other register read.
struct BadReplyCase {
    // `name` labels the instance; `spoil` turns the chip's reply into the bad shape.
    const char *name;
    QString (*spoil)(const QString &reply);
};
void PrintTo(const BadReplyCase &c, std::ostream *out)
{
    *out << c.name;
}

QString dropLastValue(const QString &r)
{
    // Drops the last space-separated value, leaving one value too few.
    return r.section(QLatin1Char(' '), 0, -2);
}
QString addValue(const QString &r)
{
    return r + QStringLiteral(" 7");
}
QString notANumber(const QString &r)
{
    // Replaces the first value with "x"; section from field 1 keeps the rest.
    return QStringLiteral("x ") + r.section(QLatin1Char(' '), 1);
}
QString outOfRange(const QString &r)
{
    // Puts 256, one past a byte, in place of the first value.
    return QStringLiteral("256 ") + r.section(QLatin1Char(' '), 1);
}
QString negative(const QString &r)
{
    return QStringLiteral("-1 ") + r.section(QLatin1Char(' '), 1);
}
QString emptyReply(const QString &)
{
    // The reply becomes an empty string.
    return QString();
}

class BadRegisterReply : public FullReadOnSim, public ::testing::WithParamInterface<BadReplyCase> {
protected:
    // Spoils every reply to reads starting at `address`.
    void spoilReadsAt(int address, int count)
    {
        // Only the exact read line for `count` registers, whose N is count − 1, is spoiled; other
        // replies pass unchanged.
        const QString target = QStringLiteral("OWIRA=%1N=%2").arg(address).arg(count - 1);
        bench.adapter().setReplyFilter(
            [target, spoil = GetParam().spoil](const QString &command, const QString &reply) {
                return command == target ? spoil(reply) : reply;
            });
    }
};

TEST_P(BadRegisterReply, FailsTheFullReadGroupLikeErrAndLeavesItsImageBytes)
{
    powerAndActivate();
    spoilReadsAt(0xC4, 4); // the group that holds the output DAC correction

    EXPECT_EQ(read.OWI_READ_ALL(QStringLiteral("1")), FullRead::Result::GroupFailed);

    EXPECT_EQ(read.failedGroup(), 0xC4);
    // A spoiled reply is retried like "Err" and stops the read at its group after triesPerGroup
    // tries.
    EXPECT_EQ(sent().count(groupRead(0xC4)), FullRead::triesPerGroup);
    EXPECT_FALSE(sent().contains(groupRead(0xC8)));
    EXPECT_EQ(view.statuses.last(), FullRead::readFailedText);
    EXPECT_FALSE(view.statuses.contains(FullRead::readDoneText));
    EXPECT_EQ(view.face(control::Command_OWI_READ), ButtonFace::Face);
    // The failed group's image bytes keep the fresh image's 0.
    for (int a = 0xC4; a <= 0xC7; ++a)
        EXPECT_EQ(image.at(a), 0) << "register 0x" << std::hex << a;
}

TEST_P(BadRegisterReply, FailsEveryOtherRegisterReadWithoutTouchingTheImage)
{
    powerAndActivate();
    spoilReadsAt(0xC5, 4);
    image.set(0xC5, 0x11);

    // The spoiled read comes back as "Err" text and the peek as nothing. The image keeps 0x11 at
    // 0xC5 and 0 at 0xC6.
    EXPECT_EQ(owi.readRegisters(0xC5, 4, OwiAccess::pageReadMs), QStringLiteral("Err"));
    EXPECT_FALSE(owi.peekRegisters(0xC5, 4, OwiAccess::pageReadMs));
    EXPECT_EQ(image.at(0xC5), 0x11);
    EXPECT_EQ(image.at(0xC6), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, BadRegisterReply,
                         ::testing::Values(BadReplyCase{"TooFew", dropLastValue}, BadReplyCase{"TooMany", addValue},
                                           BadReplyCase{"NotANumber", notANumber}, BadReplyCase{"Above255", outOfRange},
                                           BadReplyCase{"Negative", negative}, BadReplyCase{"Empty", emptyReply}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FullReadOnSim, BenchShortFaultDropsTheLastValueWithARightCheck)
{
    powerAndActivate();
    // "short 1" shortens one reply. The first four-register read returns three values, and the
    // next is whole again.
    EXPECT_EQ(bench.control(QStringLiteral("fault short 1")), QStringLiteral("faults: short(1)"));

    EXPECT_EQ(link.PC_COMMAND(OwiAccess::readCommand(0xC4, 4), 500).split(QLatin1Char(' ')).size(), 3);
    EXPECT_EQ(link.PC_COMMAND(OwiAccess::readCommand(0xC4, 4), 500).split(QLatin1Char(' ')).size(), 4);
}

// ---------------------------------------------------------------- burn

class BurnOnSim : public ChipOpsBench {
protected:
    // Burns through the fixture's access and reports to the recording view.
    EepromBurn burn{owi, view};

    // A full read, then new values in a few EEPROM-backed registers.
    void readAndChange()
    {
        // A full read first makes the image match the chip. Three writes then change ClampHigh,
        // the four identity bytes and register 0x80.
        FullRead read(owi, view);
        ASSERT_EQ(read.OWI_READ_ALL(QStringLiteral("1")), FullRead::Result::Done);
        image.set(reg::ClampHigh, 40);
        owi.OWI_WRITE(QStringLiteral("A7"), 0);
        const std::uint8_t id[] = {0xDE, 0xAD, 0xBE, 0xEF};
        for (int k = 0; k < 4; ++k)
            image.set(reg::ChipIdentity + k, id[k]);
        owi.OWI_WRITE(QStringLiteral("D1"), 3);
        image.set(0x80, 0x5A);
        owi.OWI_WRITE(QStringLiteral("80"), 0);
        // A fresh view and an empty log let the burn's checks see only the burn.
        view = RecordingView{};
        bench.adapter().clearLog();
    }
};

TEST_F(BurnOnSim, EepromTakesTheRegistersAndKeepsThemOverAPowerCycle)
{
    powerAndActivate();
    readAndChange();
    // The image as burnt, kept to compare after the power cycle.
    const RamImage burnt = image;

    ASSERT_EQ(burn.burn(), EepromBurn::Result::Done);

    // Every EEPROM-backed address must hold the burnt value both in EEPROM and in the register.
    for (int a = 0; a <= 0xFF; ++a) {
        if (isEepromBacked(a)) {
            EXPECT_EQ(chip().eepromValue(a, now()), chip().registerValue(a, now())) << "0x" << std::hex << a;
            EXPECT_EQ(chip().eepromValue(a, now()), burnt.at(a)) << "0x" << std::hex << a;
        }
    }
    EXPECT_EQ(imageCrcValue(image), chip().storedCrc(now())) << "the image checksum is the chip's own";

    using namespace control;
    EXPECT_EQ(view.statuses, (QStringList{EepromBurn::startText, EepromBurn::doneText}));
    EXPECT_EQ(view.face(Command_EEPROM_WR), ButtonFace::Green);
    EXPECT_TRUE(view.isEnabled(Command_EEPROM_WR));
    for (const QString &reset : {Command_OWI_READ, Command_WR_ACT, Command_autoset_pga, Command_set_ok, Command_dac_jz})
        EXPECT_TRUE(view.faceWasSet(reset) && view.face(reset) == ButtonFace::Face) << reset.toStdString();
    EXPECT_EQ(view.pollingStops, 1);
    // The burn leaves OperatingMode and EepromControl at 0 in the image. Its last line writes 36
    // to register 0, after which the chip stops answering.
    EXPECT_EQ(image.at(reg::OperatingMode), 0);
    EXPECT_EQ(image.at(reg::EepromControl), 0);
    EXPECT_EQ(sent().last(), QStringLiteral("OWIWA=0N=0D=36"));
    EXPECT_FALSE(chip().answering(now())) << "released after the burn";

    powerCycle();
    EXPECT_EQ(chip().registerValue(reg::Status, now()) & 0x04, 0) << "no checksum error at load";
    // A fresh image read back after the power cycle shows the burnt values came from EEPROM.
    image = RamImage(ProgramProfile::rx40m());
    FullRead again(owi, view);
    ASSERT_EQ(again.OWI_READ_ALL(QStringLiteral("1")), FullRead::Result::Done);
    EXPECT_EQ(image.at(reg::ClampHigh), 40);
    // The identity bytes DE AD read back high byte first as 0xDEAD.
    EXPECT_EQ(image.readU16(reg::ChipIdentity), 0xDEAD);
    EXPECT_EQ(image.at(0x80), 0x5A);
    EXPECT_EQ(image_crc(image), image_crc(burnt));
}

TEST_F(BurnOnSim, UnreachableBoardShowsAndChangesNothing)
{
    link.Comm_Send(QStringLiteral("AVS_MA1"), 800);
    bench.adapter().clearLog();
    // A nonzero OperatingMode shows that an unreachable burn does not zero it in the image.
    image.set(reg::OperatingMode, 3);

    EXPECT_EQ(burn.burn(), EepromBurn::Result::Unreachable);

    EXPECT_TRUE(view.events.isEmpty());
    EXPECT_EQ(sent(), QStringList{QStringLiteral("OWIRA=207N=0")});
    EXPECT_EQ(image.at(reg::OperatingMode), 3);
}

TEST_F(BurnOnSim, ChipNotInCommandModeTurnsTheButtonRed)
{
    powerAndActivate();
    // Register 0 reading 0 means no command mode. The burn stops before EGR, turns its button red
    // and starts no programming.
    flaky->fixedValues[0x00] = 0;

    EXPECT_EQ(burn.burn(), EepromBurn::Result::ChipNotAnswering);

    EXPECT_EQ(view.face(control::Command_EEPROM_WR), ButtonFace::Red);
    EXPECT_TRUE(view.isEnabled(control::Command_EEPROM_WR));
    EXPECT_EQ(view.statuses.last(), EepromBurn::connectFailedText);
    EXPECT_FALSE(sent().contains(QStringLiteral("EGR")));
    EXPECT_FALSE(chip().programming(now()));
}

TEST_F(BurnOnSim, ProgrammingThatNeverEndsFailsAtThePollBound)
{
    powerAndActivate();
    readAndChange();
    const auto eepromBefore = chip().eepromImage(now());
    // "burn stuck" keeps the chip programming, so every status poll, a read of register 106, finds
    // it busy.
    bench.control(QStringLiteral("burn stuck"));
    const qint64 start = now();

    EXPECT_EQ(burn.burn(), EepromBurn::Result::NotFinished);

    EXPECT_EQ(sent().count(QStringLiteral("OWIRA=106N=0")), EepromBurn::maxPolls);
    // Each poll may take its pause plus up to 400 ms, with 5000 ms allowed for the rest of the
    // burn.
    EXPECT_LE(now() - start, qint64(EepromBurn::maxPolls) * (EepromBurn::pollPauseMs + 400) + 5000);
    EXPECT_EQ(view.face(control::Command_EEPROM_WR), ButtonFace::Red);
    EXPECT_TRUE(view.isEnabled(control::Command_EEPROM_WR));
    EXPECT_EQ(view.statuses.last(), EepromBurn::notFinishedText);
    EXPECT_FALSE(view.faceWasSet(control::Command_OWI_READ)) << "the register steps keep their state";
    EXPECT_FALSE(sent().contains(QStringLiteral("OWIWA=0N=0D=36"))) << "not released while programming";
    EXPECT_EQ(chip().eepromImage(now()), eepromBefore);
}

// An "Err" to the arming write 0x30 = 0x33 or to the programming write
// 0x6A = 0x2E means the chip never started programming: the first poll would
// read 0 as if the burn had finished.
class BurnWriteRefused : public BurnOnSim, public ::testing::WithParamInterface<const char *> {};

TEST_P(BurnWriteRefused, IsAFailedBurn)
{
    powerAndActivate();
    readAndChange();
    const auto eepromBefore = chip().eepromImage(now());
    // The bench reply must begin with "faults:", showing the refusal was armed.
    ASSERT_EQ(bench.control(QStringLiteral("fault refuse %1").arg(QLatin1String(GetParam()))).left(7),
              QStringLiteral("faults:"));

    EXPECT_EQ(burn.burn(), EepromBurn::Result::NotStarted);

    EXPECT_EQ(view.face(control::Command_EEPROM_WR), ButtonFace::Red);
    EXPECT_TRUE(view.isEnabled(control::Command_EEPROM_WR));
    EXPECT_EQ(view.statuses.last(), EepromBurn::notStartedText);
    EXPECT_FALSE(view.statuses.contains(EepromBurn::doneText));
    EXPECT_FALSE(sent().contains(QStringLiteral("OWIRA=106N=0"))) << "no poll after a refused command";
    EXPECT_FALSE(sent().contains(QStringLiteral("OWIWA=0N=0D=36"))) << "the chip is not released";
    EXPECT_EQ(image.at(reg::OperatingMode), 0);
    EXPECT_EQ(image.at(reg::EepromControl), 0);
    EXPECT_EQ(chip().eepromImage(now()), eepromBefore);
}

// Every write of 0x30 refused, or the one write of 0x6A.
INSTANTIATE_TEST_SUITE_P(Writes, BurnWriteRefused, ::testing::Values("30 always", "6A 1"),
                         [](const auto &info) { return std::string(info.param).substr(0, 2); });

// ---------------------------------------------------------------- register commands

class RegisterCommandsOnSim : public ChipOpsBench {
protected:
    // Commands act through the fixture's access and show their results on the prompt.
    RegisterCommands commands{owi, prompt};
};

TEST_F(RegisterCommandsOnSim, WriteSendsTheImageByteOfTheSelectedRegister)
{
    powerAndActivate();
    image.set(0xA5, 0x3F);
    // Sends the image's byte for 0xA5 to the chip.
    commands.writeRegister(0xA5);
    EXPECT_EQ(chip().registerValue(0xA5, now()), 0x3F);
}

TEST_F(RegisterCommandsOnSim, ReadShowsAddressAndValueWithoutTouchingTheImage)
{
    powerAndActivate();
    chip().pokeRegister(0xA5, 0x3F);
    chip().pokeRegister(0x31, 0x05);

    // The reply shows the address and value as two-digit upper-case hex, separated by a colon.
    EXPECT_EQ(commands.readRegister(0xA5), QStringLiteral("A5:3F"));
    EXPECT_EQ(commands.readRegister(0x31), QStringLiteral("31:05"));
    EXPECT_EQ(prompt.messages, (QStringList{QStringLiteral("A5:3F"), QStringLiteral("31:05")}));
    // Reading shows the value without storing it; the image keeps 0.
    EXPECT_EQ(image.at(0xA5), 0);
}

TEST_F(RegisterCommandsOnSim, ReadOfASilentChipShowsErr)
{
    link.Comm_Send(QStringLiteral("AVS_MA1"), 800);
    // An unactivated chip gives "Err" in place of the value.
    EXPECT_EQ(commands.readRegister(0xA5), QStringLiteral("A5:Err"));
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("A5:Err")});
}

TEST_F(RegisterCommandsOnSim, DownloadWritesZeroToTheOperatingMode)
{
    powerAndActivate();
    // The chip starts in mode 3. The image's 0x33 is overwritten, because the download writes 0 to
    // both image and chip.
    ASSERT_EQ(chip().registerValue(reg::OperatingMode, now()), 3) << "converting from power-up";
    image.set(reg::OperatingMode, 0x33);

    commands.Command_ram_wr();

    EXPECT_EQ(image.at(reg::OperatingMode), 0);
    EXPECT_EQ(chip().registerValue(reg::OperatingMode, now()), 0);
}

TEST_F(RegisterCommandsOnSim, ChecksumIsShownAndNothingIsSent)
{
    // The checksum is worked out from the image alone and shown with the prefix "CRC:". No line is
    // sent, and a fresh image shows 0000.
    EXPECT_EQ(commands.Command_CRC(), QStringLiteral("CRC:0000"));
    image.set(0xA1, 0x01);
    EXPECT_EQ(commands.Command_CRC(), QStringLiteral("CRC:") + image_crc(image));
    EXPECT_EQ(prompt.messages.size(), 2);
    EXPECT_TRUE(sent().isEmpty());
}

// ---------------------------------------------------------------- DAC output test

class DacTestOnSim : public ChipOpsBench {
protected:
    // Runs through the fixture's access and shows refusals on the prompt.
    DacOutputTest dac{owi, prompt};
};

class DacCodeRefused : public DacTestOnSim, public ::testing::WithParamInterface<const char *> {};

TEST_P(DacCodeRefused, ShowsTheMessageAndSendsNothing)
{
    powerAndActivate();
    // A refused code shows dacCodeRefusedText once, sends nothing and leaves the image fresh.
    EXPECT_FALSE(dac.run(QString::fromUtf8(GetParam()), 3));
    EXPECT_EQ(prompt.messages, QStringList{dacCodeRefusedText});
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(image, RamImage(ProgramProfile::rx40m()));
}

// Codes run from 0 to 65535, and the text must be a number. 65535.5 is refused while " 1000.7 " is
// taken as 1000: the range applies to the number as written, and an accepted code drops its
// fraction.
INSTANTIATE_TEST_SUITE_P(OutsideTheDacRange, DacCodeRefused,
                         ::testing::Values("65536", "-1", "65535.5", "1e9", "", "abc", "12abc", "nan", "inf"));

struct AcceptedCode {
    const char *text;
    int code;
};
void PrintTo(const AcceptedCode &c, std::ostream *out)
{
    *out << '"' << c.text << '"';
}

class DacCodeAccepted : public DacTestOnSim, public ::testing::WithParamInterface<AcceptedCode> {};

TEST_P(DacCodeAccepted, DrivesTheOutputAndLeavesOneWireModeForTheChosenTime)
{
    powerAndActivate();
    const int exitSteps = 3; // 150 ms

    ASSERT_TRUE(dac.run(QString::fromUtf8(GetParam().text), exitSteps));

    EXPECT_TRUE(prompt.messages.isEmpty());
    // DacCode holds the high byte and DacCode + 1 the low byte; 1000 gives 3 and 232.
    EXPECT_EQ(chip().registerValue(reg::DacCode, now()), GetParam().code >> 8);
    EXPECT_EQ(chip().registerValue(reg::DacCode + 1, now()), GetParam().code & 0xFF);
    EXPECT_TRUE(chip().directDac());
    EXPECT_EQ(chip().outputDacCode(now()), GetParam().code);
    // The exit time is stored as steps of 50 ms each, as the sleep below counts them: 3 steps are
    // 150 ms.
    EXPECT_EQ(chip().registerValue(reg::OwiExitTime, now()), exitSteps);
    EXPECT_EQ(image.at(reg::OwiExitCommand), 0);
    EXPECT_EQ(image.at(reg::PchConfig2), 1);
    // The run leaves one-wire mode. Once the exit time has passed, plus 10 ms, the chip answers
    // again.
    EXPECT_FALSE(chip().answering(now())) << "out of one-wire mode";
    bench.virtualClock()->sleepMs(exitSteps * 50 + 10);
    EXPECT_TRUE(chip().answering(now())) << "back after the exit time";
}

INSTANTIATE_TEST_SUITE_P(Codes, DacCodeAccepted,
                         ::testing::Values(AcceptedCode{"1000", 1000}, AcceptedCode{"0", 0},
                                           AcceptedCode{"65535", 65535}, AcceptedCode{" 1000.7 ", 1000}));

// ---------------------------------------------------------------- communication test

class CommTestOnSim : public ChipOpsBench {
protected:
    // Reports progress through the view and errors through the prompt.
    CommunicationTest comm{owi, view, prompt};
};

TEST_F(CommTestOnSim, HealthyChipCyclesWithoutMessagesUntilStopped)
{
    powerAndActivate();
    // onResponsive runs once per cycle. Asking to stop on the third call makes run return 3
    // cycles.
    view.onResponsive = [&] {
        if (view.responsiveCalls == 3)
            comm.requestStop();
    };

    EXPECT_EQ(comm.run(QStringLiteral("1000"), 1), 3);

    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(sent().count(QStringLiteral("SEND_ACT!")), 3);
    // One status per cycle, holding elapsed seconds as a number.
    ASSERT_EQ(view.statuses.size(), 3);
    bool ok = false;
    EXPECT_GT(view.statuses.first().toDouble(&ok), 0.0);
    EXPECT_TRUE(ok) << "elapsed seconds";
    EXPECT_FALSE(comm.isRunning());
    // After the run the chip is back in mode 3 with PchConfig2 at 1, and the image's exit command
    // is 0.
    EXPECT_EQ(chip().registerValue(reg::OperatingMode, now()), 3);
    EXPECT_EQ(chip().registerValue(reg::PchConfig2, now()), 1);
    EXPECT_EQ(image.at(reg::OwiExitCommand), 0);
}

TEST_F(CommTestOnSim, SilentChipShowsEveryTransferErrorAndGoesOn)
{
    link.Comm_Send(QStringLiteral("AVS_MA1"), 800);
    // With the chip silent every check fails as a transfer error, and the test still runs both
    // cycles it asks for.
    chip().setSilent(true);

    EXPECT_EQ(comm.run(QStringLiteral("1000"), 1, 2), 2);

    // The five messages of one cycle, in the order the checks run.
    const QStringList oneCycle{QStringLiteral("连续模式0x30收发错误"), QStringLiteral("0x30收发错误"),
                               QStringLiteral("0xA5收发错误"), QStringLiteral("0xA5收发错误"),
                               QStringLiteral("0x30收发错误")};
    EXPECT_EQ(prompt.messages, oneCycle + oneCycle);
}

struct WrongValueCase {
    int address;
    std::uint8_t reads;
    std::vector<const char *> messages;
};
void PrintTo(const WrongValueCase &c, std::ostream *out)
{
    *out << "register 0x" << std::hex << c.address << " reads " << std::dec << int(c.reads);
}

class CommTestWrongValue : public CommTestOnSim, public ::testing::WithParamInterface<WrongValueCase> {};

TEST_P(CommTestWrongValue, ShowsTheReadWriteErrorOfEachCheck)
{
    powerAndActivate();
    // Pins one register's reads to a value. 0 at 0x30 fails two checks and 3 only one; 7 at 0xA5
    // fails both 0xA5 checks and 1 only one.
    flaky->fixedValues[GetParam().address] = GetParam().reads;

    EXPECT_EQ(comm.run(QStringLiteral("1000"), 1, 1), 1);

    QStringList expected;
    for (const char *m : GetParam().messages)
        expected << QString::fromUtf8(m);
    EXPECT_EQ(prompt.messages, expected);
}

INSTANTIATE_TEST_SUITE_P(Checks, CommTestWrongValue,
                         ::testing::Values(WrongValueCase{0x30, 0, {"连续模式0x30读写错误", "0x30读写错误"}},
                                           WrongValueCase{0x30, 3, {"0x30读写错误"}},
                                           WrongValueCase{0xA5, 7, {"0XA5读写错误", "0XA5读写错误"}},
                                           WrongValueCase{0xA5, 1, {"0XA5读写错误"}}));

TEST_F(CommTestOnSim, UsesTheStepThreeActivationWhenGiven)
{
    powerAndActivate();
    int activations = 0;
    // The given activation replaces the test's own and is called once per cycle.
    CommunicationTest withActivation(owi, view, prompt, [&] {
        ++activations;
        link.Comm_Send(QStringLiteral("SEND_ACT!"), 600);
    });

    EXPECT_EQ(withActivation.run(QStringLiteral("1000"), 1, 2), 2);

    EXPECT_EQ(activations, 2);
    EXPECT_EQ(sent().count(QStringLiteral("SEND_ACT!")), 2);
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(CommTestOnSim, RefusedDacCodeRunsNoCycle)
{
    powerAndActivate();
    // 70000 exceeds the DAC range, so the code check refuses it before any cycle and nothing is
    // sent.
    EXPECT_EQ(comm.run(QStringLiteral("70000"), 1, 5), 0);
    EXPECT_EQ(prompt.messages, QStringList{dacCodeRefusedText});
    EXPECT_TRUE(sent().isEmpty());
}

} // namespace
