// The simulator's state file: the adapter's saved points and a board's
// non-volatile memory kept across runs, in a file older simulators still read.

#include "boardbench.h"

#include "sim/simrx40m.h"
#include "sim/simrx9k.h"
#include "sim/simstatefile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rx::sim::test {
namespace {

// Keeps an adapter's stored points and a board's saved memory across simulator runs in one text
// file of KEY=value lines, and checks that older files and other boards' lines survive. The
// fixture gives each test a temporary file path and raw access to its bytes. Rx40mRun loads the
// file when it is built and saves after each request, so a run is one simulator session and the
// next one starts from what it left. Tests scope a run in braces to end it before reading the file
// or starting the next.
class StateFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("bench.state")); }
    QByteArray content() const
    {
        QFile f(path());
        // An unopened file gives an empty array, so contents can be checked before anything was
        // ever saved.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void setContent(const QByteArray &text)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
};

// One run of the simulator with an RX-40M board: load, the program's
// traffic, save after every request.
struct Rx40mRun {
    BoardBench<SimRx40m> bench;
    SimStateFile state;
    // Loading in the constructor, before any traffic, means the board starts from the file's
    // memory, or from its factory contents when there is no matching line.
    explicit Rx40mRun(const QString &path) : state(path, bench.adapter, &bench.board, QStringLiteral("BOARD_RX40M"))
    {
        EXPECT_TRUE(state.load());
    }
    QString send(const QString &command)
    {
        const QString reply = bench.send(command);
        // Checking every save reports a failed write at the request that caused it.
        EXPECT_TRUE(state.saveIfChanged());
        return reply;
    }
    void connect()
    {
        EXPECT_EQ(send(QStringLiteral("AVS_MA1")), "OK");
        EXPECT_EQ(send(rx40Activation), "OK");
    }
};

TEST_F(StateFile, BoardDataSavedByCommand51SurvivesARestart)
{
    {
        Rx40mRun first(path());
        first.connect();
        ASSERT_EQ(first.send(writeWire(40, u16Little(3571))), "OK");
        EXPECT_FALSE(QFile::exists(path())) << "nothing saved yet, nothing written";
        ASSERT_EQ(first.send(command(51)), "OK");
        ASSERT_EQ(first.send(writeWire(42, u16Little(17444))), "OK"); // not saved
        ASSERT_EQ(first.send(QStringLiteral("W_A_ADL=60")), "60");
        ASSERT_EQ(first.send(QStringLiteral("A_V_SAVE!")), "SAVE_OK");
    }
    EXPECT_TRUE(content().contains("BOARD_RX40M=")) << content().toStdString();

    Rx40mRun second(path());
    // The write stored 3571 low byte first: 3571 = 13 * 256 + 243, so byte 40 holds 243 and byte
    // 41 holds 13.
    EXPECT_EQ(second.bench.board.savedByte(40), 3571 & 0xFF);
    second.connect();
    EXPECT_EQ(second.send(readWire(40, 2)), QStringLiteral("%1 %2").arg(3571 & 0xFF).arg(3571 >> 8));
    // A freshly built board supplies the factory bytes 42 and 43 to compare against.
    const QString factoryHigh = [] {
        VirtualClock clock;
        SimSensor sensor{7};
        SimRx40m factory(sensor, 11);
        return QStringLiteral("%1 %2").arg(factory.savedByte(42)).arg(factory.savedByte(43));
    }();
    EXPECT_EQ(second.send(readWire(42, 2)), factoryHigh) << "the unsaved write was lost with the power";
    EXPECT_EQ(second.send(QStringLiteral("A_ADL")), "60") << "the adapter's points as before";
}

TEST_F(StateFile, OlderFilesAndOtherBoardsLinesAreKept)
{
    // A file from before boards were kept: adapter lines only.
    setContent("A_ADL=61\nBOARD_RX9K=" + QByteArray(SimBoardFirmware::itemCount, 'x').toHex() + "\n");
    {
        Rx40mRun run(path());
        EXPECT_EQ(run.bench.adapter.storedValue(QStringLiteral("A_ADL")), "61");
        run.connect();
        ASSERT_EQ(run.send(command(51)), "OK");
        EXPECT_EQ(content().count("BOARD_RX40M="), 0) << "a save that changes nothing writes nothing";
        // Changing byte 44 gives the next command 51 something new, so the RX-40M line appears
        // exactly once.
        ASSERT_EQ(run.send(writeWire(44, u16Little(123))), "OK");
        ASSERT_EQ(run.send(command(51)), "OK");
    }
    const QByteArray text = content();
    EXPECT_TRUE(text.contains("A_ADL=61\n"));
    EXPECT_TRUE(text.contains("BOARD_RX9K=" + QByteArray(SimBoardFirmware::itemCount, 'x').toHex()))
        << "another board's memory stays for the runs that use it";
    EXPECT_EQ(text.count("BOARD_RX40M="), 1);

    // The adapter alone (an older simulator) reads the new file as before.
    SimAdapter older{3};
    // The adapter's own loader gets the whole text, the board lines included.
    older.loadState(text);
    EXPECT_EQ(older.storedValue(QStringLiteral("A_ADL")), "61");
    EXPECT_TRUE(older.isSaved(QStringLiteral("A_ADL")));
}

TEST_F(StateFile, ABoardLineOfTheWrongLengthIsIgnored)
{
    // Two bytes instead of the board's item count, so load passes over the line.
    setContent("BOARD_RX40M=0102\n");
    Rx40mRun run(path());
    EXPECT_EQ(run.bench.board.savedByte(0), SimRx40m::productType) << "factory contents stay";
}

TEST_F(StateFile, EachBoardReadsOnlyItsOwnLine)
{
    {
        Rx40mRun run(path());
        run.connect();
        ASSERT_EQ(run.send(writeWire(0, {77})), "OK");
        ASSERT_EQ(run.send(command(51)), "OK");
    }
    BoardBench<SimRx9k> rx9k;
    // Same file, other key: it holds only a BOARD_RX40M line, so the RX-9K keeps its factory
    // memory.
    SimStateFile state(path(), rx9k.adapter, &rx9k.board, QStringLiteral("BOARD_RX9K"));
    ASSERT_TRUE(state.load());
    EXPECT_EQ(rx9k.board.savedByte(0), 0x0F) << "the RX-9K's factory type, not the RX-40M's saved 77";
}

} // namespace
} // namespace rx::sim::test
