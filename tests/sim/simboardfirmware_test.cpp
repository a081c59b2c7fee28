// What both board firmwares share, driven through the adapter's relay with
// the program's wire texts: activation gating, release, typed items in each
// byte order, DAC output mode through the output stage, save and power loss.

#include "boardbench.h"

#include "sim/simcontrol.h"
#include "sim/simrx40m.h"
#include "sim/simrx9k.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace rx::sim::test {
namespace {

// Each board's current stage without errors: RX-40M about 1.15 uA a code
// (4 mA at 3560, 20 mA at 17500), RX-9K 24 mA over 65536; both loop drivers
// limit at 24 mA.
struct Rx40 {
    using Board = SimRx40m;
    // True for the RX-40M, which takes multi-byte items low byte first; the RX-9K takes them high
    // byte first.
    static constexpr bool little = true;
    static QString activation() { return rx40Activation; }
    static QString power() { return QStringLiteral("AVS_MA1"); }
    // Straight line through the two fixed points: code 3560 gives 4 mA, and 17500 gives 4 + 13940
    // × 16 / 13940 = 20 mA.
    static double milliamps(int code) { return 4.0 + (code - 3560) * 16.0 / 13940; }
    static constexpr double loopLimit = 24.0;
    // Codes 0 and 65535 lie outside the 4 to 20 mA line: code 0 gives about -0.09 mA, clamped to
    // 0, and 65535 gives about 76 mA, clamped to 24.
    static constexpr std::array<int, 5> codes{0, 3560, 10000, 17500, 65535};
};

struct Rx9k {
    using Board = SimRx9k;
    static constexpr bool little = false;
    static QString activation() { return rx9kActivation; }
    static QString power() { return QStringLiteral("AVS_MA0"); }
    // Code 32768 gives 24 × 32768 / 65536 = 12 mA; 10922 and 54612 in codes come out near 4 and 20
    // mA.
    static double milliamps(int code) { return 24.0 * code / 65536.0; }
    static constexpr double loopLimit = 24.0;
    static constexpr std::array<int, 5> codes{0, 10922, 32768, 54612, 65535};
};

// One fixture for each board model; T supplies the model, its byte order, its power and activation
// texts and its ideal current curve.
template <class T> class BoardFirmwareTest : public ::testing::Test {
protected:
    BoardBench<typename T::Board> bench;

    QString send(const QString &c) { return bench.send(c); }
    // The ASSERTs end only this helper on failure, so callers go on after a failed power-up unless
    // they check for fatal failures.
    void powerAndActivate()
    {
        ASSERT_EQ(send(T::power()), "OK");
        ASSERT_EQ(send(T::activation()), "OK");
    }
    // Encodes a 16-bit value in the board's byte order, so the same test writes what the program
    // would send to that model.
    std::vector<int> u16(int v) { return T::little ? u16Little(v) : u16Big(v); }
    std::vector<int> real(float v) { return T::little ? floatBytesLittle(v) : floatBytesBig(v); }
    // Joins decimal bytes with spaces, the form a read reply takes, so written bytes can be
    // compared to what is read back.
    static QString text(const std::vector<int> &bytes)
    {
        QStringList t;
        for (int b : bytes)
            t << QString::number(b);
        return t.join(' ');
    }
};

using Boards = ::testing::Types<Rx40, Rx9k>;
TYPED_TEST_SUITE(BoardFirmwareTest, Boards);

// The board answers only after power and activation; writes before that leave RAM unchanged, and
// release stops replies but keeps the data until power is lost.
TYPED_TEST(BoardFirmwareTest, AnswersOnlyBetweenActivationAndRelease)
{
    auto &b = this->bench;
    EXPECT_EQ(this->send(readWire(0, 1)), "Err") << "unpowered";
    ASSERT_EQ(this->send(TypeParam::power()), "OK");
    EXPECT_EQ(this->send(readWire(0, 1)), "Err") << "powered, not activated";
    EXPECT_EQ(this->send(writeWire(40, this->u16(1234))), "Err");
    EXPECT_EQ(this->send(command(SimBoardFirmware::saveCommand)), "Err");
    // Reads RAM directly, bypassing the wire, to prove the refused write stored nothing.
    EXPECT_NE(b.board.s16At(40), 1234) << "a silent board must not take data";

    ASSERT_EQ(this->send(TypeParam::activation()), "OK");
    EXPECT_NE(this->send(readWire(0, 1)), "Err");
    EXPECT_EQ(this->send(writeWire(40, this->u16(1234))), "OK");
    EXPECT_EQ(b.board.s16At(40), 1234);

    EXPECT_EQ(this->send(command(SimBoardFirmware::releaseCommand)), "OK");
    EXPECT_FALSE(b.board.isActive());
    EXPECT_EQ(this->send(readWire(0, 1)), "Err") << "released";
    ASSERT_EQ(this->send(TypeParam::activation()), "OK");
    // A read after re-activation returns the value written before the release.
    EXPECT_EQ(this->send(readWire(40, 2)), this->text(this->u16(1234))) << "release keeps the data";

    this->send(QStringLiteral("POWER_OFF!"));
    this->send(TypeParam::power());
    EXPECT_EQ(this->send(readWire(0, 1)), "Err") << "power-up starts silent";
}

// A read of four bytes from 255 passes on the RX-40M; on the RX-9K a read of four bytes from 254
// fails.
TYPED_TEST(BoardFirmwareTest, ReadsMoreThanTheSpaceHoldsFail)
{
    this->powerAndActivate();
    EXPECT_EQ(this->send(readWire(0, 4)).split(' ').size(), 4);
    if (TypeParam::little)
        EXPECT_EQ(this->send(readWire(255, 4)).split(' ').size(), 4) << "four-byte command register";
    else
        EXPECT_EQ(this->send(readWire(254, 4)), "Err");
}

// One typed item as the program writes it, in each byte order.
struct TypedCase {
    // Label shown by SCOPED_TRACE when a check fails.
    const char *what;
    int address;
    // Bytes sent to a little-endian board; big holds the bytes for a big-endian one.
    std::vector<int> little;
    std::vector<int> big;
    // Selects the board accessor used to read the stored value back.
    enum Kind { U8, S16, U16, Float, DacWord } kind;
    double value40; // as the RX-40M firmware takes it
    double value9k; // as the RX-9K firmware takes it
};

// Byte pairs are read with the board's order: {56, 74} is 56 + 74 × 256 = 19000 low byte first.
// The last two cases send the same bytes to both boards, so {0, 128} is -32768 low first and 128
// high first, and {18, 52} is 13330 low first and 4660 high first.
const std::vector<TypedCase> typedCases{
    {"U8 2.5 rounds to 2", 3, {2}, {2}, TypedCase::U8, 2, 2},
    {"U8 300 keeps its low byte", 3, {44}, {44}, TypedCase::U8, 44, 44},
    {"U16 -2 at 40", 40, {254, 255}, {255, 254}, TypedCase::S16, -2, -2},
    {"U16 19000 at 42", 42, {56, 74}, {74, 56}, TypedCase::S16, 19000, 19000},
    {"U16+ 65535", 44, {255, 255}, {255, 255}, TypedCase::U16, 65535, 65535},
    {"U16 bytes 0 128 in each order", 46, {0, 128}, {0, 128}, TypedCase::S16, -32768, 128},
    {"UF 1 at 22", 22, {0, 0, 128, 63}, {63, 128, 0, 0}, TypedCase::Float, 1.0, 1.0},
    {"UF -2.5 at 26", 26, {0, 0, 32, 192}, {192, 32, 0, 0}, TypedCase::Float, -2.5, -2.5},
    {"DAC word 16200", 240, {72, 63}, {63, 72}, TypedCase::DacWord, 16200, 16200},
    {"test panel's DAC bytes 18 52", 240, {18, 52}, {18, 52}, TypedCase::DacWord, 13330, 4660},
};

// Every case must echo its bytes unchanged on a read and land in RAM as the value that board's
// order gives.
TYPED_TEST(BoardFirmwareTest, TypedItemsRoundTripInTheBoardsByteOrder)
{
    this->powerAndActivate();
    auto &board = this->bench.board;
    for (const auto &c : typedCases) {
        SCOPED_TRACE(c.what);
        // Picks the bytes for this board's order, so both models end up storing the same value
        // wherever the two lists differ.
        const auto &bytes = TypeParam::little ? c.little : c.big;
        ASSERT_EQ(this->send(writeWire(c.address, bytes)), "OK");
        EXPECT_EQ(this->send(readWire(c.address, int(bytes.size()))), this->text(bytes));
        // Differs between the models only where the same bytes are sent to both.
        const double expected = TypeParam::little ? c.value40 : c.value9k;
        switch (c.kind) {
        case TypedCase::U8: EXPECT_EQ(board.ramByte(c.address), expected); break;
        case TypedCase::S16: EXPECT_EQ(board.s16At(c.address), expected); break;
        case TypedCase::U16: EXPECT_EQ(board.u16At(c.address), expected); break;
        case TypedCase::Float: EXPECT_EQ(board.floatAt(c.address), expected); break;
        case TypedCase::DacWord: EXPECT_EQ(board.dacWord(), expected); break;
        }
    }
}

TYPED_TEST(BoardFirmwareTest, DacOutputModeDrivesTheStageFromTheDacWordUntilRelease)
{
    this->powerAndActivate();
    auto &b = this->bench;
    b.board.setStageErrors(0.002, -0.024);
    // Output before DAC mode, used to show that neither the DAC word alone nor a release changes
    // it.
    const double normal = b.adapter.trueOutput(b.now());

    ASSERT_EQ(this->send(writeWire(240, this->u16(32768))), "OK");
    EXPECT_DOUBLE_EQ(b.adapter.trueOutput(b.now()), normal) << "DAC word alone does not drive the output";

    ASSERT_EQ(this->send(command(SimBoardFirmware::dacOutputCommand)), "OK");
    EXPECT_TRUE(b.board.inDacOutputMode());
    for (int code : TypeParam::codes) {
        ASSERT_EQ(this->send(writeWire(240, this->u16(code))), "OK");
        // For the RX-9K at 32768: 12 × 1.002 - 0.024 = 12.000 mA; results are clamped to 0 and the
        // loop limit as on the board.
        const double expected = std::clamp(TypeParam::milliamps(code) * 1.002 - 0.024, 0.0, TypeParam::loopLimit);
        EXPECT_NEAR(b.adapter.trueOutput(b.now()), expected, 1e-9) << code;
    }
    // Re-activation keeps DAC output mode; release ends it.
    ASSERT_EQ(this->send(TypeParam::activation()), "OK");
    EXPECT_TRUE(b.board.inDacOutputMode());
    ASSERT_EQ(this->send(command(SimBoardFirmware::releaseCommand)), "OK");
    EXPECT_FALSE(b.board.inDacOutputMode());
    EXPECT_DOUBLE_EQ(b.adapter.trueOutput(b.now()), normal);
}

// Losing power clears DAC output mode and sets the DAC word back to 0.
TYPED_TEST(BoardFirmwareTest, PowerOffEndsDacOutputMode)
{
    this->powerAndActivate();
    this->send(command(SimBoardFirmware::dacOutputCommand));
    this->send(writeWire(240, this->u16(60000)));
    this->send(QStringLiteral("POWER_OFF!"));
    this->send(TypeParam::power());
    EXPECT_FALSE(this->bench.board.inDacOutputMode());
    EXPECT_EQ(this->bench.board.dacWord(), 0);
}

TYPED_TEST(BoardFirmwareTest, OnlySavedDataSurvivesPowerOff)
{
    this->powerAndActivate();
    const QString factory = this->send(readWire(44, 2));
    ASSERT_EQ(this->send(writeWire(44, this->u16(1111))), "OK");
    ASSERT_EQ(this->send(writeWire(46, this->u16(2222))), "OK");
    // The save copies the values written at 44 and 46 into what survives power loss; the later
    // 3333 is only in RAM.
    ASSERT_EQ(this->send(command(SimBoardFirmware::saveCommand)), "OK");
    ASSERT_EQ(this->send(writeWire(44, this->u16(3333))), "OK");
    EXPECT_EQ(this->bench.board.s16At(44), 3333) << "unsaved data is in use while powered";

    this->send(QStringLiteral("POWER_OFF!"));
    this->powerAndActivate();
    EXPECT_EQ(this->send(readWire(44, 2)), this->text(this->u16(1111))) << "saved value, later write lost";
    EXPECT_EQ(this->send(readWire(46, 2)), this->text(this->u16(2222)));
    EXPECT_NE(factory, this->text(this->u16(1111)));

    // A mode switch powers the board down too.
    ASSERT_EQ(this->send(writeWire(44, this->u16(4444))), "OK");
    this->send(TypeParam::power());
    this->send(TypeParam::activation());
    EXPECT_EQ(this->send(readWire(44, 2)), this->text(this->u16(1111)));
}

// Boards built with the same seed get identical stage errors and identical noise; seed 6 gets a
// different gain.
TYPED_TEST(BoardFirmwareTest, SameSeedSameBoard)
{
    using Kind = SimOutputStage::Kind;
    SimSensor sensor{1};
    sensor.setPressure(0.5);
    // Boards a and b share seed 5 and must match; c, with seed 6, must differ.
    typename TypeParam::Board a{sensor, 5}, b{sensor, 5}, c{sensor, 6};
    EXPECT_EQ(a.outputStage().errors(Kind::Current).gain, b.outputStage().errors(Kind::Current).gain);
    EXPECT_EQ(a.outputStage().errors(Kind::Current).offset, b.outputStage().errors(Kind::Current).offset);
    EXPECT_NE(a.outputStage().errors(Kind::Current).gain, c.outputStage().errors(Kind::Current).gain);
    for (auto *board : {&a, &b})
        board->powerOn(OutputMode::Current, 0);
    std::vector<std::uint8_t> first;
    // Runs the same peek on a and b with k from 0 to 4 as its last argument; first is emptied as
    // soon as any result differs from the first one.
    for (int k = 0; k < 5; ++k) {
        const auto reading = a.peek(77, 4, k);
        EXPECT_EQ(reading, b.peek(77, 4, k)) << "noise follows the seed";
        if (k == 0)
            first = reading;
        else if (reading != first)
            first.clear();
    }
    // Fails if all five results are identical, meaning the noise never changed the reading.
    EXPECT_TRUE(first.empty()) << "successive conversions differ by their noise";
}

// The bench's board faults, as the program meets them: activation, a typed
// read, a write and a save, each with its reply.
struct FaultCase {
    // Control line that sets the fault.
    const char *command;
    bool activationAccepted;
    bool readsAnswered; // after the activation attempt
};

// Only "off" leaves activation and replies working; both faults stop replies, and silent ones also
// refuse activation.
const FaultCase faultCases[] = {
    {"board-fault off", true, true},
    {"board-fault silent", false, false},
    {"board-fault no-activation", false, false},
};

// Each case uses its own bench and control, so a fault from one case cannot reach the next.
TYPED_TEST(BoardFirmwareTest, BenchFaultsSilenceTheBoardOrRefuseItsActivation)
{
    for (const FaultCase &c : faultCases) {
        SCOPED_TRACE(c.command);
        BoardBench<typename TypeParam::Board> b;
        SimControl control(b.adapter);
        registerBoardControls(control, b.board, b.clock);
        ASSERT_EQ(b.send(TypeParam::power()), "OK");
        // The fault line is accepted when its reply does not begin with "usage".
        EXPECT_FALSE(control.run(c.command).startsWith("usage"));

        EXPECT_EQ(b.send(TypeParam::activation()), c.activationAccepted ? "OK" : "Err");
        EXPECT_EQ(b.send(readWire(0, 1)) != "Err", c.readsAnswered);
        const QString write = b.send(writeWire(44, this->u16(1234)));
        EXPECT_EQ(write, c.readsAnswered ? "OK" : "Err");
        EXPECT_EQ(b.board.s16At(44) == 1234, c.readsAnswered) << "a refused write changes nothing";
        // A power cycle does not cure it.
        b.send(QStringLiteral("POWER_OFF!"));
        EXPECT_EQ(b.send(TypeParam::activation()), c.activationAccepted ? "OK" : "Err");
        EXPECT_EQ(b.send(readWire(0, 1)) != "Err", c.readsAnswered);

        // Clearing the fault lets activation and reads work again without any other reset.
        control.run("board-fault off");
        ASSERT_EQ(b.send(TypeParam::activation()), "OK");
        EXPECT_NE(b.send(readWire(0, 1)), "Err") << "off ends the fault";
    }
}

// A silent fault set while active refuses reads and saves, and the board is active again once the
// fault is cleared; the no-activation fault ends the activation at once and refuses the next one.
TYPED_TEST(BoardFirmwareTest, FaultsSetOnAnActiveBoard)
{
    this->powerAndActivate();
    auto &board = this->bench.board;
    board.setFault(SimBoardFirmware::Fault::Silent);
    EXPECT_EQ(this->send(readWire(0, 1)), "Err");
    EXPECT_EQ(this->send(command(SimBoardFirmware::saveCommand)), "Err");
    board.setFault(SimBoardFirmware::Fault::None);
    EXPECT_NE(this->send(readWire(0, 1)), "Err") << "a silent board keeps its activation";

    board.setFault(SimBoardFirmware::Fault::NoActivation);
    EXPECT_FALSE(board.isActive()) << "it drops out of communication at once";
    EXPECT_EQ(this->send(readWire(0, 1)), "Err");
    EXPECT_EQ(this->send(TypeParam::activation()), "Err");
}

// A product type set from the bench is saved, so it outlasts power cycles until the program writes
// the board's own type at address 0 and saves it.
TYPED_TEST(BoardFirmwareTest, AnotherProductTypeStaysUntilTheProgramWritesItsOwn)
{
    auto &b = this->bench;
    SimControl control(b.adapter);
    registerBoardControls(control, b.board, b.clock);
    // The saved byte at 0 before any change, written back later to restore the board.
    const int factory = b.board.savedByte(0);
    EXPECT_EQ(control.run("board-type 7"), "product type 7 saved (no power)");
    this->powerAndActivate();
    EXPECT_EQ(this->send(readWire(0, 1)), "7");
    this->send(QStringLiteral("POWER_OFF!"));
    this->powerAndActivate();
    EXPECT_EQ(this->send(readWire(0, 1)), "7") << "saved, so it survives a power cycle";

    // Write all's type code and save make it the board's own again.
    ASSERT_EQ(this->send(writeWire(0, {factory})), "OK");
    ASSERT_EQ(this->send(command(SimBoardFirmware::saveCommand)), "OK");
    this->send(QStringLiteral("POWER_OFF!"));
    this->powerAndActivate();
    EXPECT_EQ(this->send(readWire(0, 1)), QString::number(factory));
    // 256 does not fit in a byte and "x" is not a number, so both lines are refused with usage
    // text.
    EXPECT_TRUE(control.run("board-type 256").startsWith("usage"));
    EXPECT_TRUE(control.run("board-type x").startsWith("usage"));
    // With no argument the line reports both the saved and the in-use type, equal after the
    // restore.
    EXPECT_EQ(control.run("board-type"), QStringLiteral("product type %1 saved, %1 in use").arg(factory));
}

// Checks the parsing and replies of each board-* control line; bad lines answer with usage text
// and change nothing.
TYPED_TEST(BoardFirmwareTest, BenchControls)
{
    auto &b = this->bench;
    SimControl control(b.adapter);
    registerBoardControls(control, b.board, b.clock);
    EXPECT_EQ(control.run("board-output"), "output 0 (no power)");
    this->powerAndActivate();
    // 65534 is 0xFFFE, shown as -2 when read as U16 and 65534 when read as u16+; 0x28 is 40 given
    // in hex.
    this->send(writeWire(40, this->u16(65534)));

    EXPECT_TRUE(control.run("board-item 40 U16").contains("= -2"));
    EXPECT_TRUE(control.run("board-item 0x28 u16+").contains("= 65534"));
    EXPECT_TRUE(control.run("board-item 40 U32").startsWith("usage"));
    EXPECT_TRUE(control.run("board-item 300").contains("out of range"));
    // The gain typed as 0.2 is stored as 0.002, one hundredth of the typed value.
    control.run("board-stage current 0.2 -0.03");
    EXPECT_DOUBLE_EQ(b.board.outputStage().errors(SimOutputStage::Kind::Current).gain, 0.002);
    EXPECT_DOUBLE_EQ(b.board.outputStage().errors(SimOutputStage::Kind::Current).offset, -0.03);
    EXPECT_TRUE(control.run("board-stage current 1").startsWith("usage"));
    control.run("board-noise 3");
    EXPECT_EQ(b.board.noiseCounts(), 3);
    EXPECT_TRUE(control.run("board-noise -1").startsWith("usage"));
    EXPECT_TRUE(control.run("board-state").contains("active yes"));
    EXPECT_TRUE(control.run("board-fault sleepy").startsWith("usage"));
    EXPECT_TRUE(control.run("board-fault silent now").startsWith("usage"));
    EXPECT_EQ(b.board.fault(), SimBoardFirmware::Fault::None) << "a bad line changes nothing";
    // The fault name is matched regardless of case and echoed in lower case.
    EXPECT_EQ(control.run("board-fault NO-ACTIVATION"), "board fault no-activation");
    EXPECT_EQ(control.run("board-fault"), "board fault no-activation");
    EXPECT_TRUE(control.run("board-state").contains("fault no-activation"));
    control.run("board-fault off");
    this->powerAndActivate();
    this->send(command(SimBoardFirmware::dacOutputCommand));
    this->send(writeWire(240, this->u16(32768)));
    const QString output = control.run("board-output");
    // board-output prints the true output with five decimals, so the expected prefix is built the
    // same way.
    EXPECT_TRUE(output.startsWith(QStringLiteral("output %1 mA").arg(b.adapter.trueOutput(b.now()), 0, 'f', 5)))
        << output.toStdString();
    EXPECT_TRUE(output.contains("DAC 32768, DAC output mode"));
    EXPECT_TRUE(control.run("help").contains("board-output"));
}

} // namespace
} // namespace rx::sim::test
