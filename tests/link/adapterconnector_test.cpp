/*
 * Exercises AdapterConnector on top of AdapterLink, with serial ports supplied per number by a
 * MapProvider of factories. Some ports open a simulated adapter running on virtual time; others
 * open a SilentDevice that only spends the clock. findPorts lists the ports that open and selects
 * the last one on the link. connect walks the list, sends VER on each port, and keeps the first
 * adapter whose reply matches the expected version, reporting through RecordingStatus. The last
 * test uses a provider whose present ports change at each refresh and whose one busy port fails to
 * open with a reason.
 */
#include "link/adapterconnector.h"
#include "linkfixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace rx;
using namespace rx::test;

namespace {

// A port that opens but never answers.
struct SilentDevice final : SerialDevice {
    explicit SilentDevice(VirtualClock &c) : clock(c) {}
    QByteArray readAll() override { return {}; }
    bool write(const QByteArray &) override { return true; }
    // Sleeps the whole wait on the virtual clock and reports no input, so each exchange with this
    // device ends only at its time-out.
    bool waitForInput(int t) override
    {
        clock.sleepMs(t);
        return false;
    }
    VirtualClock &clock;
};

class Connector : public ::testing::Test {
protected:
    // link_ is declared before connector_, so it is built first and can be handed to the
    // connector.
    Connector() : link_(profile_, ports_, clock_, status_), connector_(link_, ports_, status_) {}

    void adapterOn(int port, sim::SimAdapter &adapter)
    {
        // Each opening makes a new device over the same adapter, so that adapter's command log
        // spans every time the port is opened.
        ports_.ports[port] = [this, &adapter] {
            return std::unique_ptr<SerialDevice>(new sim::SimSerialDevice(adapter, clock_));
        };
    }
    void silentOn(int port)
    {
        ports_.ports[port] = [this] { return std::unique_ptr<SerialDevice>(new SilentDevice(clock_)); };
    }

    ProgramProfile profile_ = ProgramProfile::rx40m();
    VirtualClock clock_;
    MapProvider ports_;
    RecordingStatus status_;
    AdapterLink link_;
    AdapterConnector connector_;
    sim::SimAdapter first_{1};
    sim::SimAdapter second_{2};
};

} // namespace

TEST_F(Connector, ListsOpenablePortsAsCom0PlusNumberAndSelectsTheLast)
{
    silentOn(2);
    adapterOn(9, first_);
    adapterOn(12, second_);
    // Each entry is "COM0" followed by the number, so port 12 becomes "COM012". The last entry, at
    // index 2, is selected and opened on the link.
    EXPECT_EQ(connector_.findPorts(), (QStringList{"COM02", "COM09", "COM012"}));
    EXPECT_EQ(connector_.selectedIndex(), 2);
    EXPECT_EQ(link_.portNumber(), 12);
    EXPECT_TRUE(link_.isPortOpen());
}

TEST_F(Connector, EntryNumberIsItsLastTwoCharacters)
{
    // Only the last two characters count: "COM012" gives "12", which is 12, and "COM09" gives
    // "09", which is 9.
    EXPECT_EQ(AdapterConnector::numberOf(QStringLiteral("COM012")), 12);
    EXPECT_EQ(AdapterConnector::numberOf(QStringLiteral("COM09")), 9);
    EXPECT_EQ(AdapterConnector::entryFor(15), QStringLiteral("COM015"));
}

TEST_F(Connector, FirstListedPortThatAnswersWins)
{
    silentOn(1);
    adapterOn(4, first_);
    adapterOn(7, second_);
    bool timersStopped = false;
    connector_.stopMeterTimers = [&] { timersStopped = true; };

    // Port 1 is silent and times out, port 4 answers VER, and port 7 is never asked, as its empty
    // log shows.
    const auto result = connector_.connect();

    EXPECT_TRUE(timersStopped);
    EXPECT_TRUE(result.connected);
    EXPECT_EQ(result.entry, QStringLiteral("COM04"));
    EXPECT_EQ(result.caption, QStringLiteral("RX-500系列电路板校准软件/VX17V1.04/已建立连接!"));
    EXPECT_EQ(status_.texts.last(), QStringLiteral("当前端口COM04与调试器连接成功！"));
    EXPECT_EQ(link_.portNumber(), 4);
    EXPECT_EQ(first_.commandLog(), QStringList{QStringLiteral("VER")});
    EXPECT_TRUE(second_.commandLog().isEmpty());
}

TEST_F(Connector, AdapterWithAnotherVersionIsPassedOver)
{
    adapterOn(3, first_);
    adapterOn(5, second_);
    // Every reply from the adapter on port 3 fails its check, so connect moves on to port 5.
    first_.faults().wrongCheck = sim::AdapterFaults::Always; // answers, but never "VX17V1.04"
    const auto result = connector_.connect();
    EXPECT_TRUE(result.connected);
    EXPECT_EQ(result.entry, QStringLiteral("COM05"));
}

TEST_F(Connector, NoAdapterAnywhereReportsTheFailure)
{
    silentOn(6);
    const auto result = connector_.connect();
    EXPECT_FALSE(result.connected);
    // On failure the caption keeps its prefix up to the slash and carries no version.
    EXPECT_EQ(result.caption, QStringLiteral("RX-500系列电路板校准软件/"));
    EXPECT_EQ(status_.texts.last(), QStringLiteral("连接失败，请检查端口是否正确，调试器是否正常！"));
}

TEST_F(Connector, NoPortAtAllLeavesPortZeroAndReportsTheFailure)
{
    const auto result = connector_.connect();
    EXPECT_FALSE(result.connected);
    EXPECT_TRUE(connector_.entries().isEmpty());
    EXPECT_EQ(link_.portNumber(), 0);
    EXPECT_FALSE(link_.isPortOpen());
    EXPECT_EQ(status_.texts.last(), QStringLiteral("连接失败，请检查端口是否正确，调试器是否正常！"));
}

namespace {

// Ports whose devices come and go between searches, and one that is held by
// another program.
class ChangingProvider final : public SerialPortProvider {
public:
    explicit ChangingProvider(VirtualClock &c) : clock(c) {}
    std::unique_ptr<SerialDevice> open(int n) override
    {
        // Cleared on every open, so lastOpenFailure describes only the latest attempt.
        failure.clear();
        if (n == busyPort) {
            failure = QStringLiteral("串口被其他程序占用");
            return nullptr;
        }
        if (present.count(n))
            return std::unique_ptr<SerialDevice>(new SilentDevice(clock));
        return nullptr;
    }
    void refresh() override
    {
        ++refreshes;
        // A refresh takes the set staged in next, so each search sees the ports staged before it
        // and none from earlier searches.
        present = next;
    }
    QString lastOpenFailure() const override { return failure; }

    VirtualClock &clock;
    std::set<int> present, next;
    int busyPort = 0;
    int refreshes = 0;
    QString failure;
};

} // namespace

TEST(ConnectorSearch, LooksAtTheDevicesAfreshEachTimeAndSaysWhyAPortWouldNotOpen)
{
    ProgramProfile profile = ProgramProfile::rx40m();
    VirtualClock clock;
    ChangingProvider ports(clock);
    RecordingStatus status;
    AdapterLink link(profile, ports, clock, status);
    AdapterConnector connector(link, ports, status);

    ports.next = {2};
    EXPECT_EQ(connector.findPorts(), QStringList{QStringLiteral("COM02")});
    ports.next = {6};
    ports.busyPort = 5;
    // Port 2 is gone and port 6 is new because refresh replaced the whole present set.
    EXPECT_EQ(connector.findPorts(), QStringList{QStringLiteral("COM06")}) << "plugged in after the first search";

    const auto result = connector.connect();
    EXPECT_FALSE(result.connected);
    // Each of the two searches refreshes once and connect refreshes once more. That gives 3.
    EXPECT_EQ(ports.refreshes, 3);
    // Only port 6 opens, and it is silent. The failure text then names COM05 and the reason its
    // open reported.
    EXPECT_EQ(status.texts.last(), AdapterConnector::connectFailed + QStringLiteral("（COM05：串口被其他程序占用）"));
}
