/*
 * Drives BoardAccess against a simulated board for both programs and pins the exact wire texts and
 * register image it produces. A write goes out as OWIWA=address, N=byte count minus one, then
 * bytes D, E, F and G, and a read goes out as OWIRA with the same address and count. The RX-40M
 * program puts multi-byte values low byte first and the RX-9K program high byte first, while
 * RX_4x_RD is always low byte first. Refused input sends nothing: an unserved type answers an
 * empty text, and an out-of-range value or address answers Err.
 */
#include "board/boardaccess.h"

#include "boardrig.h"
#include "link/commands.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace rx;
using namespace rx::board;
using namespace rx::board::test;

namespace {

// Each program with its own board, powered and activated.
class EachProgram : public ::testing::TestWithParam<const char *> {
protected:
    // Every case starts from an active board with the power-up and activation traffic cleared, so
    // rig.sent() holds only what the test caused.
    void SetUp() override
    {
        rig.powerAndActivate();
        rig.forgetSent();
    }
    // The RX-40M profile is told apart by hasRx40Procedures, which also picks its low-byte-first
    // column in the expectations below.
    bool isRx40m() const { return rig.profile.hasRx40Procedures; }

    BoardRig rig{programById(GetParam())};
    BoardAccess &board = rig.board;
};

INSTANTIATE_TEST_SUITE_P(Programs, EachProgram, ::testing::Values("rx40m", "rx9kw"));

struct WireCase {
    const char *name;
    std::function<void(BoardAccess &)> call;
    const char *rx40m;
    const char *rx9kw;
};

const WireCase wireCases[] = {
    {"command 170", [](BoardAccess &b) { b.RX_9K_CMD(170); }, "OWIWA=255N=0D=170", "OWIWA=255N=0D=170"},
    {"-2 as U16 to 40", [](BoardAccess &b) { b.RX9K_DAT_WR(40, QStringLiteral("-2"), QStringLiteral("U16")); },
     "OWIWA=40N=1D=254E=255", "OWIWA=40N=1D=255E=254"},
    {"1 as UF to 22", [](BoardAccess &b) { b.RX9K_DAT_WR(22, QStringLiteral("1"), QStringLiteral("UF")); },
     "OWIWA=22N=3D=0E=0F=128G=63", "OWIWA=22N=3D=63E=128F=0G=0"},
    {"2.5 as U8", [](BoardAccess &b) { b.RX9K_DAT_WR(5, QStringLiteral("2.5"), QStringLiteral("U8")); },
     "OWIWA=5N=0D=2", "OWIWA=5N=0D=2"},
    {"300 as U8", [](BoardAccess &b) { b.RX9K_DAT_WR(5, QStringLiteral("300"), QStringLiteral("U8")); },
     "OWIWA=5N=0D=44", "OWIWA=5N=0D=44"},
    {"DAC 16200", [](BoardAccess &b) { b.RX9K_DAC_WR(QStringLiteral("16200")); }, "OWIWA=240N=1D=72E=63",
     "OWIWA=240N=1D=63E=72"},
    {"U8 read", [](BoardAccess &b) { b.RX_9K_RD(0, QStringLiteral("U8")); }, "OWIRA=0N=0", "OWIRA=0N=0"},
    {"U16 read", [](BoardAccess &b) { b.RX_9K_RD(77, QStringLiteral("U16")); }, "OWIRA=77N=1", "OWIRA=77N=1"},
    {"U16+ read", [](BoardAccess &b) { b.RX_9K_RD(40, QStringLiteral("U16+")); }, "OWIRA=40N=1", "OWIRA=40N=1"},
    {"UF read", [](BoardAccess &b) { b.RX_9K_RD(22, QStringLiteral("UF")); }, "OWIRA=22N=3", "OWIRA=22N=3"},
};

TEST_P(EachProgram, SendsTheWireTextsOfItsByteOrder)
{
    for (const WireCase &c : wireCases) {
        // Cleared for each case, so each case must send exactly one text.
        rig.forgetSent();
        c.call(board);
        EXPECT_EQ(rig.sent(), QStringList{QString::fromLatin1(isRx40m() ? c.rx40m : c.rx9kw)}) << c.name;
    }
}

TEST_P(EachProgram, OneByteCommandsLeaveTheCommandPositionAtZero)
{
    EXPECT_TRUE(board.RX_9K_CMD(51));
    // The command address 0xFF reads 0 again after a one-byte command, unlike the four-byte RX-40M
    // commands below, which leave their bytes at 255 to 258.
    EXPECT_EQ(rig.image.at(0xFF), 0);
    // Commands outside 0 to 255 are refused before sending, so only the 51 above reaches the wire.
    EXPECT_FALSE(board.RX_9K_CMD(256));
    EXPECT_FALSE(board.RX_9K_CMD(-1));
    EXPECT_EQ(rig.sent().size(), 1);
}

TEST_P(EachProgram, DacWriteStagesTheWordInTheImage)
{
    EXPECT_EQ(board.RX9K_DAC_WR(QStringLiteral("16200")), QStringLiteral("OK"));
    // 16200 is 0x3F48. RX-40M stages 72 then 63 at 240 and 241, and RX-9K stages 63 then 72, yet
    // the firmware decodes 16200 from either.
    const int first = isRx40m() ? 72 : 63;
    const int second = isRx40m() ? 63 : 72;
    EXPECT_EQ(rig.image.at(240), first);
    EXPECT_EQ(rig.image.at(241), second);
    EXPECT_EQ(rig.firmware->dacWord(), 16200);
}

struct RoundTrip {
    int address;
    const char *writeType;
    const char *written;
    const char *readType;
    const char *read;
};

// Reads reinterpret the same bytes. 40000 stored as U16 reads back signed as 40000 - 65536 =
// -25536, but as 40000 through U16+. -1 as U8 reads 255. A float keeps about seven significant
// digits, so 3.14159265 reads 3.141593.
const RoundTrip roundTrips[] = {
    {5, "U8", "200", "U8", "200"},
    {5, "U8", "-1", "U8", "255"},
    {40, "U16", "-2", "U16", "-2"},
    {40, "U16", "-2", "U16-", "-2"},
    {40, "U16", "-2", "U16+", "65534"},
    {40, "U16", "40000", "U16", "-25536"},
    {40, "U16", "40000", "U16+", "40000"},
    {40, "U16", "32767", "U16-", "32767"},
    {22, "UF", "1", "UF", "1"},
    {22, "UF", "-1234.5", "UF", "-1234.5"},
    {22, "UF", "3.14159265", "UF", "3.141593"},
    {22, "UF", "1e-10", "UF", "1e-10"},
};

TEST_P(EachProgram, EveryTypeRoundTripsThroughTheBoardInItsByteOrder)
{
    for (const RoundTrip &t : roundTrips) {
        const QString what =
            QStringLiteral("%1 as %2").arg(QString::fromLatin1(t.written), QString::fromLatin1(t.writeType));
        ASSERT_EQ(board.RX9K_DAT_WR(t.address, QString::fromLatin1(t.written), QString::fromLatin1(t.writeType)),
                  QStringLiteral("OK"))
            << what.toStdString();
        // The board's own reading of its data space, in its own byte order.
        const QString wt = QString::fromLatin1(t.writeType);
        const double value = leadingNumber(QString::fromLatin1(t.written));
        if (wt == QLatin1String("U16")) {
            // The firmware's own reading confirms the bytes landed in the board's order: -2 must
            // appear as 65534, and 40000 as 40000.
            EXPECT_EQ(rig.firmware->u16At(t.address), static_cast<int>(value) & 0xFFFF) << what.toStdString();
        } else if (wt == QLatin1String("UF")) {
            EXPECT_FLOAT_EQ(rig.firmware->floatAt(t.address), static_cast<float>(value)) << what.toStdString();
        }
        const QString readType = QString::fromLatin1(t.readType);
        EXPECT_EQ(board.RX_9K_RD(t.address, readType), QString::fromLatin1(t.read)) << what.toStdString();
        // The four-byte read exists only in RX-40M, and it must agree there.
        if (isRx40m()) {
            EXPECT_EQ(board.RX_4x_RD(t.address, readType), QString::fromLatin1(t.read)) << what.toStdString();
        }
    }
}

TEST_P(EachProgram, ReadsItemsTheBoardKeptInItsOwnByteOrder)
{
    // Factory contents: 4 and 20 mA DAC codes, and a polynomial or point value.
    const int wordAddress = isRx40m() ? 40 : 13;
    const int floatAddress = isRx40m() ? 26 : 16;
    const int word = rig.firmware->u16At(wordAddress);
    // A word whose two bytes differ reads differently when swapped, so a reader using the wrong
    // order fails here; a word with equal bytes could not tell.
    ASSERT_NE(word >> 8, word & 0xFF) << "a word whose bytes differ shows the order";
    EXPECT_EQ(board.RX_9K_RD(wordAddress, QStringLiteral("U16+")), QString::number(word));
    EXPECT_EQ(board.RX_9K_RD(floatAddress, QStringLiteral("UF")),
              QString::number(rig.firmware->floatAt(floatAddress), 'g', 7));
    EXPECT_EQ(board.RX_9K_RD(0, QStringLiteral("U8")), QString::number(rig.firmware->ramByte(0)));
}

TEST_P(EachProgram, UnservedTypesSendNothingAndGiveAnEmptyText)
{
    EXPECT_EQ(board.RX_9K_RD(40, QStringLiteral("U32")), QString());
    EXPECT_EQ(board.RX9K_DAT_WR(40, QStringLiteral("5"), QStringLiteral("U16+")), QString());
    EXPECT_EQ(board.RX9K_DAT_WR(40, QStringLiteral("5"), QStringLiteral("U16-")), QString());
    // Type names match case-sensitively, and U16+ and U16- are accepted for reads but not for
    // writes.
    EXPECT_EQ(board.RX9K_DAT_WR(40, QStringLiteral("5"), QStringLiteral("u16")), QString());
    EXPECT_TRUE(rig.sent().isEmpty());
}

TEST_P(EachProgram, ValuesBeyond32BitsAreRefusedWithoutSending)
{
    const chip::RamImage before = rig.image;
    // 2147483648 and -2147483649 lie one past the signed 32-bit range, 4294967296 is 2^32 and 1e39
    // exceeds the float range. Each one is refused, and the image stays untouched.
    EXPECT_EQ(board.RX9K_DAT_WR(40, QStringLiteral("2147483648"), QStringLiteral("U16")), cmd::Err);
    EXPECT_EQ(board.RX9K_DAT_WR(5, QStringLiteral("-2147483649"), QStringLiteral("U8")), cmd::Err);
    EXPECT_EQ(board.RX9K_DAT_WR(22, QStringLiteral("1e39"), QStringLiteral("UF")), cmd::Err);
    EXPECT_EQ(board.RX9K_DAC_WR(QStringLiteral("4294967296")), cmd::Err);
    EXPECT_TRUE(rig.sent().isEmpty());
    EXPECT_EQ(rig.image, before);
    // The largest 32-bit value still goes out as its low bits.
    EXPECT_EQ(board.RX9K_DAT_WR(40, QStringLiteral("2147483647"), QStringLiteral("U16")), QStringLiteral("OK"));
    // 2147483647 is 0x7FFFFFFF, so its low 16 bits 0xFFFF read back as signed U16 -1.
    EXPECT_EQ(board.RX_9K_RD(40, QStringLiteral("U16")), QStringLiteral("-1"));
}

TEST_P(EachProgram, AddressesOutsideTheDataSpaceAreRefusedWithoutSending)
{
    // A UF at 254 would need four bytes, through 257, so it is refused.
    EXPECT_EQ(board.RX9K_DAT_WR(254, QStringLiteral("1"), QStringLiteral("UF")), cmd::Err);
    EXPECT_EQ(board.RX9K_DAT_WR(-1, QStringLiteral("1"), QStringLiteral("U8")), cmd::Err);
    EXPECT_EQ(board.RX9K_DAT_WR(256, QStringLiteral("1"), QStringLiteral("U8")), cmd::Err);
    EXPECT_EQ(board.RX_9K_RD(254, QStringLiteral("UF")), cmd::Err);
    EXPECT_EQ(board.RX_9K_RD(-1, QStringLiteral("U8")), cmd::Err);
    EXPECT_TRUE(rig.sent().isEmpty());
}

TEST_P(EachProgram, ReadsOfAReleasedBoardGiveErr)
{
    // Command 93 releases the board; after it, typed reads, writes and a further command all fail.
    ASSERT_TRUE(board.RX_9K_CMD(93));
    EXPECT_EQ(board.RX_9K_RD(40, QStringLiteral("U16")), cmd::Err);
    EXPECT_EQ(board.RX_9K_RD(22, QStringLiteral("UF")), cmd::Err);
    EXPECT_EQ(board.RX_9K_RD(0, QStringLiteral("U8")), cmd::Err);
    EXPECT_EQ(board.RX9K_DAT_WR(40, QStringLiteral("1"), QStringLiteral("U16")), cmd::Err);
    EXPECT_FALSE(board.RX_9K_CMD(85));
}

// Each of the three RX-40M procedures sends a four-byte command to 255 and leaves those bytes at
// image positions 255 to 258. After all three, the simulated board is active and acquiring bridge
// voltage.
TEST(Rx40mProcedures, FourByteCommandsGoToTheImagesLastPositions)
{
    struct Case {
        QString (BoardAccess::*call)();
        const char *wire;
        std::array<int, 4> bytes;
    };
    const Case cases[] = {
        {&BoardAccess::RX40_ACT, "OWIWA=255N=3D=170E=187F=17G=1", {170, 187, 17, 1}},
        {&BoardAccess::RX40_YL_READ, "OWIWA=255N=3D=120E=86F=52G=18", {120, 86, 52, 18}},
        {&BoardAccess::RX40_QY_READ, "OWIWA=255N=3D=18E=52F=86G=120", {18, 52, 86, 120}},
    };
    BoardRig rig(ProgramProfile::rx40m());
    rig.power();
    for (const Case &c : cases) {
        rig.forgetSent();
        EXPECT_EQ((rig.board.*c.call)(), QStringLiteral("OK")) << c.wire;
        EXPECT_EQ(rig.sent(), QStringList{QString::fromLatin1(c.wire)});
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(rig.image.at(255 + k), c.bytes[k]) << c.wire << " position " << 255 + k;
    }
    const auto *rx40 = static_cast<sim::SimRx40m *>(rig.firmware);
    EXPECT_TRUE(rx40->isActive());
    EXPECT_EQ(rx40->acquisition(), sim::SimRx40m::Acquisition::BridgeVoltage);
}

TEST(Rx40mProcedures, RefuseInTheOtherProgramWithoutSending)
{
    BoardRig rig(ProgramProfile::rx9kw());
    rig.powerAndActivate();
    rig.forgetSent();
    const chip::RamImage before = rig.image;
    EXPECT_EQ(rig.board.RX40_ACT(), cmd::Err);
    EXPECT_EQ(rig.board.RX40_YL_READ(), cmd::Err);
    EXPECT_EQ(rig.board.RX40_QY_READ(), cmd::Err);
    EXPECT_EQ(rig.board.RX_4x_RD(13, QStringLiteral("U16")), cmd::Err);
    EXPECT_TRUE(rig.sent().isEmpty());
    EXPECT_EQ(rig.image, before);
}

TEST(Rx40mProcedures, TheFourByteReadIsLittleEndianWhateverTheProgram)
{
    // RX_9K_RD follows the program; RX_4x_RD is always little-endian.
    BoardRig rig(ProgramProfile::rx40m());
    rig.powerAndActivate();
    // 258 is 0x0102. Both reads agree here because the RX-40M program's own order is also low byte
    // first.
    ASSERT_EQ(rig.board.RX9K_DAT_WR(40, QStringLiteral("258"), QStringLiteral("U16")), QStringLiteral("OK"));
    EXPECT_EQ(rig.board.RX_4x_RD(40, QStringLiteral("U16")), QStringLiteral("258"));
    EXPECT_EQ(rig.board.RX_9K_RD(40, QStringLiteral("U16")), QStringLiteral("258"));
}

// A board that answers every read with a fixed number of bytes.
class ShortBoard final : public sim::SimBoard {
public:
    explicit ShortBoard(int answered) : answered_(answered) {}
    void powerOn(sim::OutputMode, qint64) override {}
    void powerOff(qint64) override {}
    bool activate(const QByteArray &, qint64) override { return true; }
    std::optional<std::vector<std::uint8_t>> readRegisters(int, int, qint64) override
    {
        // Answers every read with answered_ bytes of 7, however many were asked for.
        return std::vector<std::uint8_t>(answered_, 7);
    }
    bool writeRegisters(int, const std::vector<std::uint8_t> &, qint64) override { return true; }
    double output(qint64) override { return 0.0; }

private:
    int answered_;
};

TEST(ShortReplies, GiveErrThroughTheWholeLink)
{
    struct Case {
        int answered;
        const char *type;
        const char *expected;
    };
    // Two 7s make 0x0707 = 1799 for U16. One byte satisfies only U8, and UF fails with two or
    // three bytes because it needs four.
    const Case cases[] = {{0, "U8", "Err"},   {1, "U8", "7"},   {1, "U16", "Err"}, {1, "U16+", "Err"},
                          {2, "U16", "1799"}, {3, "UF", "Err"}, {2, "UF", "Err"}};
    for (const Case &c : cases) {
        // A fresh rig for each case, with the stock board replaced by ShortBoard before power-up.
        BoardRig rig(ProgramProfile::rx9kw());
        rig.bench.useBoard(std::make_unique<ShortBoard>(c.answered));
        rig.power();
        EXPECT_EQ(rig.board.RX_9K_RD(10, QString::fromLatin1(c.type)), QString::fromLatin1(c.expected))
            << c.answered << " bytes for " << c.type;
    }
}

TEST(LinkFailures, ReachTheCallerAsErr)
{
    BoardRig rig(ProgramProfile::rx40m());
    rig.powerAndActivate();
    // The adapter never answers, so each operation below must turn the silence into Err or false.
    rig.bench.adapter().faults().noReply = sim::AdapterFaults::Always;
    EXPECT_EQ(rig.board.RX_9K_RD(40, QStringLiteral("U16")), cmd::Err);
    EXPECT_EQ(rig.board.RX_4x_RD(22, QStringLiteral("UF")), cmd::Err);
    EXPECT_EQ(rig.board.RX9K_DAT_WR(40, QStringLiteral("1"), QStringLiteral("U16")), cmd::Err);
    EXPECT_EQ(rig.board.RX9K_DAC_WR(QStringLiteral("1000")), cmd::Err);
    EXPECT_FALSE(rig.board.RX_9K_CMD(85));
    // A failed command still leaves the command position at 0.
    EXPECT_EQ(rig.image.at(0xFF), 0);
}

} // namespace
