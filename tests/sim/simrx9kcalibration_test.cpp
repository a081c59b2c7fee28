// An RX-9K board calibrated end to end the way the RX-9K window does it,
// through the program's link and typed board access: read all, DAC
// calibration, normalisation at zero and full scale, five points, write all.
// Afterwards the board's own correction must put the loop current within
// 0.02 % of span at every calibrated input, also after a power cycle and a
// simulator restart.

#include "board/boardaccess.h"
#include "board/itemcodec.h"
#include "chip/owiaccess.h"
#include "chip/ramimage.h"
#include "common/programprofile.h"
#include "common/statussink.h"
#include "link/adapterlink.h"
#include "sim/simbench.h"
#include "sim/simrx9k.h"
#include "sim/simsensor.h"
#include "sim/simserialdevice.h"
#include "sim/simstatefile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <ostream>

namespace rx::sim::test {
namespace {

constexpr double spanTolerance = 0.0002 * 16.0; // 0.02 % of the 16 mA span

// The program talking to a simulated RX-9K board through the whole link, on
// the bench's virtual clock.
struct Rx9kRig {
    static constexpr int port = 4;

    ProgramProfile profile = ProgramProfile::rx9kw();
    SimBench bench{5};
    SimRx9k *firmware = nullptr;
    SimPortProvider ports{bench.adapter(), *bench.virtualClock(), port};
    NullStatusSink status;
    AdapterLink link{profile, ports, bench.clock(), status};
    chip::RamImage image{profile};
    chip::OwiAccess owi{link, image};
    board::BoardAccess board{owi};

    explicit Rx9kRig(SimRx9k::Kind kind)
    {
        auto rx9k = std::make_unique<SimRx9k>(bench.sensor(), 9, kind);
        firmware = rx9k.get();
        bench.useBoard(std::move(rx9k));
        link.setPortNumber(port);
        EXPECT_TRUE(link.openPort());
        EXPECT_EQ(link.Comm_Send(profile.currentLoopCommand, 400), QStringLiteral("OK"));
    }

    void sleep(int ms) { bench.clock().sleepMs(ms); }
    double output() { return bench.adapter().trueOutput(bench.nowMs()); }
    // The bench input at a fraction of the board's range.
    void input(SimRx9k::Kind kind, double fraction)
    {
        if (kind == SimRx9k::Kind::Temperature)
            bench.sensor().setTemperature(fraction * SimRx9k::temperatureRangeCelsius);
        else
            bench.sensor().setPressure(fraction);
    }
};

// The window's data table: item index -> board address, types, the scale the
// box shows the value at and its decimals (-1: the text as read).
struct Item {
    int address;
    const char *readType;
    const char *writeType;
    double scale;
    int decimals;
};

std::array<Item, 40> dataTable()
{
    std::array<Item, 40> t{};
    t[0] = {0, "U8", "U8", 1, -1}; // packed with the current source, see below
    const std::array<int, 3> listItems{1, 2, 3};
    for (int i : listItems)
        t[i] = {i, "U8", "U8", 1, -1};
    t[4] = {4, "U16", "U16", 1, -1};
    t[5] = {6, "U16", "U16", 1, -1};
    t[6] = {8, "U8", "U8", 1, -1};
    for (int k = 0; k < 3; ++k)
        t[7 + k] = {9 + 2 * k, "U16+", "U16", 1, -1};
    t[10] = {15, "U8", "U8", 1, -1};
    for (int k = 0; k < 10; ++k)
        t[11 + k] = {16 + 4 * k, "UF", "UF", 1, -1};
    for (int k = 0; k < 5; ++k)
        t[21 + k] = {57 + 2 * k, "U16", "U16", 1, -1};
    t[23] = {61, "U16", "U16", 10000, 4};
    t[26] = {67, "U8", "U8", 1, -1};
    t[27] = {68, "U16", "U16", 1000, 3};
    t[28] = {70, "U16", "U16", 1000, 3};
    t[29] = {72, "U8", "U8", 1, -1};
    t[30] = {83, "UF", "UF", 1, 3};
    for (int k = 0; k < 3; ++k)
        t[31 + k] = {87 + k, "U8", "U8", 1, -1};
    for (int k = 0; k < 4; ++k)
        t[34 + k] = {90 + 4 * k, "UF", "UF", 1, 0};
    t[38] = {110, "U16", "U16", 1, 0};
    t[39] = {112, "U16", "U16", 1, 0};
    return t;
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// The window's operations, step for step, on the rig.
class Rx9kWindowSteps {
public:
    explicit Rx9kWindowSteps(Rx9kRig &rig) : rig_(rig) {}

    std::array<QString, 40> items;
    int currentSource = 0;

    // Power off, 200 ms, then up to five tries of command 170 and a read of address 0.
    bool connectBoard()
    {
        rig_.link.Comm_Send(QStringLiteral("POWER_OFF!"), 400);
        rig_.sleep(200);
        for (int attempt = 0; attempt < 5; ++attempt) {
            rig_.board.RX_9K_CMD(board::command::activateRx9k);
            rig_.sleep(20);
            if (rig_.board.RX_9K_RD(0, QStringLiteral("U8")) != QLatin1String("Err"))
                return true;
        }
        return false;
    }

    void readAll()
    {
        ASSERT_TRUE(connectBoard());
        const int packed = rig_.board.RX_9K_RD(0, QStringLiteral("U8")).toInt();
        items[0] = QString::number(packed / 16);
        currentSource = packed % 16;
        for (int i = 1; i < 40; ++i) {
            const Item &it = table_[i];
            const QString text = rig_.board.RX_9K_RD(it.address, QString::fromLatin1(it.readType));
            ASSERT_NE(text, QLatin1String("Err")) << "item " << i;
            items[i] = it.decimals < 0 ? text : fixed(text.toDouble() / it.scale, it.decimals);
        }
        rig_.board.RX_9K_CMD(board::command::release);
    }

    // Every item back, each reply checked, then the save.
    void writeAll()
    {
        ASSERT_TRUE(connectBoard());
        ASSERT_EQ(
            rig_.board.RX9K_DAT_WR(0, QString::number(items[0].toInt() * 16 + currentSource), QStringLiteral("U8")),
            QLatin1String("OK"));
        for (int i = 1; i < 40; ++i) {
            const Item &it = table_[i];
            const QString text =
                it.scale == 1 ? items[i] : QString::number(std::lround(board::leadingNumber(items[i]) * it.scale));
            ASSERT_EQ(rig_.board.RX9K_DAT_WR(it.address, text, QString::fromLatin1(it.writeType)), QLatin1String("OK"))
                << "item " << i << " = " << text.toStdString();
        }
        ASSERT_TRUE(rig_.board.RX_9K_CMD(board::command::save));
        rig_.board.RX_9K_CMD(board::command::release);
    }

    // Codes 10922 and 54612, the ammeter after 1200 and 1500 ms, items 7 and 9
    // from the line through the readings, items 7-9 written and saved.
    void dacCalibration()
    {
        ASSERT_TRUE(connectBoard());
        ASSERT_TRUE(rig_.board.RX_9K_CMD(board::command::dacOutputMode));
        ASSERT_EQ(rig_.board.RX9K_DAC_WR(QStringLiteral("10922")), QLatin1String("OK"));
        rig_.sleep(1200);
        const double i1 = fixed(rig_.link.Comm_Send(QStringLiteral("A_ADP"), 400).toDouble(), 3).toDouble();
        ASSERT_EQ(rig_.board.RX9K_DAC_WR(QStringLiteral("54612")), QLatin1String("OK"));
        rig_.sleep(1500);
        const double i2 = fixed(rig_.link.Comm_Send(QStringLiteral("A_ADP"), 400).toDouble(), 3).toDouble();
        const double slope = (i2 - i1) / 43690;
        const double offset = i1 - 10922 * slope;
        items[7] = fixed((4 - offset) / slope, 0);
        items[9] = fixed((20 - offset) / slope, 0);
        for (int i : {7, 8, 9})
            ASSERT_EQ(rig_.board.RX9K_DAT_WR(table_[i].address, items[i], QStringLiteral("U16")), QLatin1String("OK"));
        ASSERT_TRUE(rig_.board.RX_9K_CMD(board::command::save));
    }

    // A fixed output: DAC output mode and the item's code.
    double fixedOutput(int item)
    {
        EXPECT_TRUE(connectBoard());
        EXPECT_TRUE(rig_.board.RX_9K_CMD(board::command::dacOutputMode));
        rig_.sleep(50);
        EXPECT_EQ(rig_.board.RX9K_DAC_WR(items[item]), QLatin1String("OK"));
        return rig_.output();
    }

    void acquisitionOn() { ASSERT_TRUE(connectBoard()); }

    // The raw value at zero (item 36, address 98) or full scale (37, 102).
    void normalise(bool full)
    {
        ASSERT_TRUE(rig_.board.RX_9K_CMD(board::command::activateRx9k));
        rig_.sleep(20);
        const QString raw = rig_.board.RX_9K_RD(SimRx9k::rawAdcAddress, QStringLiteral("UF"));
        ASSERT_NE(raw, QLatin1String("Err"));
        const int item = full ? 37 : 36;
        items[item] = fixed(raw.toDouble(), 0);
        ASSERT_EQ(rig_.board.RX9K_DAT_WR(table_[item].address, items[item], QStringLiteral("UF")), QLatin1String("OK"));
    }

    void collectPoint(int k)
    {
        const QString n = rig_.board.RX_9K_RD(SimRx9k::normalisedAddress, QStringLiteral("UF"));
        ASSERT_NE(n, QLatin1String("Err"));
        items[16 + k] = fixed(n.toDouble(), 0);
    }

    // Standard values from the calibration range and the point count.
    void spreadStandards(int count)
    {
        items[10] = QString::number(count);
        const float step = static_cast<float>((items[5].toDouble() - items[4].toDouble()) / (count - 1));
        for (int k = 0; k < 5; ++k)
            items[11 + k] = QString::number(items[4].toDouble() + k * double(step));
    }

    // What the loop must carry at point k.
    double expectedMilliamps(int k) const
    {
        const double zero = items[21].toDouble(), full = items[22].toDouble();
        return 4 + 16 * (items[11 + k].toDouble() - zero) / (full - zero);
    }

private:
    Rx9kRig &rig_;
    const std::array<Item, 40> table_ = dataTable();
};

struct CalibrationCase {
    SimRx9k::Kind kind;
    double stageGain, stageOffset;
};

void PrintTo(const CalibrationCase &c, std::ostream *os)
{
    *os << SimRx9k::kindName(c.kind).toStdString() << " board, stage gain " << c.stageGain << " offset "
        << c.stageOffset << " mA";
}

class Rx9kCalibration : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(Rx9kCalibration, WindowsStepsPutTheLoopOnEveryStandardAndItStays)
{
    const CalibrationCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString stateFile = dir.filePath(QStringLiteral("bench.state"));
    std::array<double, 5> expected{};
    {
        Rx9kRig rig(c.kind);
        Rx9kWindowSteps window(rig);
        window.readAll();
        ASSERT_EQ(window.items[10], "5");
        for (int k = 0; k < 5; ++k)
            expected[k] = window.expectedMilliamps(k);

        // The factory calibration is off today, but not wildly.
        for (int k = 0; k < 5; ++k) {
            rig.input(c.kind, k / 4.0);
            const double error = std::fabs(rig.output() - expected[k]);
            EXPECT_GT(error, 0.003 * 16) << "point " << k << ": the earlier calibration has drifted";
            EXPECT_LT(error, 0.008 * 16) << "point " << k;
        }

        // A stage that the factory DAC codes no longer fit.
        rig.firmware->setStageErrors(c.stageGain, c.stageOffset);
        window.dacCalibration();
        EXPECT_NEAR(window.fixedOutput(7), 4.0, 0.005);
        EXPECT_NEAR(window.fixedOutput(9), 20.0, 0.005);

        window.acquisitionOn();
        rig.input(c.kind, 0.0);
        window.normalise(false);
        rig.input(c.kind, 1.0);
        window.normalise(true);
        for (int k = 0; k < 5; ++k) {
            rig.input(c.kind, k / 4.0);
            window.collectPoint(k);
        }
        window.spreadStandards(5);
        for (int k = 0; k < 5; ++k)
            EXPECT_DOUBLE_EQ(window.expectedMilliamps(k), expected[k]) << "the spread gives the factory standards";
        window.writeAll();

        auto checkLoop = [&](const char *when) {
            SCOPED_TRACE(when);
            for (int k = 0; k < 5; ++k) {
                rig.input(c.kind, k / 4.0);
                EXPECT_NEAR(rig.output(), expected[k], spanTolerance) << "point " << k;
            }
        };
        checkLoop("after write all");
        rig.link.Comm_Send(QStringLiteral("POWER_OFF!"), 400);
        rig.sleep(1000);
        ASSERT_EQ(rig.link.Comm_Send(rig.profile.currentLoopCommand, 400), QStringLiteral("OK"));
        checkLoop("after a power cycle");

        SimStateFile state(stateFile, rig.bench.adapter(), rig.firmware, QStringLiteral("BOARD_RX9K"));
        ASSERT_TRUE(state.saveIfChanged());
    }

    // The simulator started again with its state file: a factory pressure
    // board replaced by the saved memory, on the same output stage.
    Rx9kRig restarted(SimRx9k::Kind::Pressure);
    restarted.link.Comm_Send(QStringLiteral("POWER_OFF!"), 400);
    SimStateFile state(stateFile, restarted.bench.adapter(), restarted.firmware, QStringLiteral("BOARD_RX9K"));
    ASSERT_TRUE(state.load());
    restarted.firmware->setStageErrors(c.stageGain, c.stageOffset);
    ASSERT_EQ(restarted.link.Comm_Send(restarted.profile.currentLoopCommand, 400), QStringLiteral("OK"));
    EXPECT_EQ(restarted.firmware->kind(), c.kind);
    for (int k = 0; k < 5; ++k) {
        restarted.input(c.kind, k / 4.0);
        EXPECT_NEAR(restarted.output(), expected[k], spanTolerance) << "after a restart, point " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(KindsAndStages, Rx9kCalibration,
                         ::testing::Values(CalibrationCase{SimRx9k::Kind::Pressure, 0.005, 0.05},
                                           CalibrationCase{SimRx9k::Kind::Pressure, -0.005, -0.05},
                                           CalibrationCase{SimRx9k::Kind::Temperature, 0.005, 0.05}),
                         [](const ::testing::TestParamInfo<CalibrationCase> &info) {
                             return (info.param.kind == SimRx9k::Kind::Temperature ? std::string("Temperature")
                                                                                   : std::string("Pressure"))
                                    + (info.param.stageGain > 0 ? "HighStage" : "LowStage");
                         });

} // namespace
} // namespace rx::sim::test
