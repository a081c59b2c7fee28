/*
 * Tests the main window's link panel against the simulated adapter. Typed commands must go out
 * unchanged with the reply shown, and the engineering buttons must send their fixed commands.
 * SilentDevice and TwoPorts replace the rig's port provider so that one port opens but never
 * answers while another reaches the simulated adapter. For the connect test, the link, connector
 * and window are then built by hand from ShellServices on those ports.
 */
#include "programrig.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace rx;
using namespace rx::shell;
using rx::testsupport::ProgramRig;

namespace {

// A line that opens but never answers.
class SilentDevice final : public SerialDevice {
public:
    explicit SilentDevice(VirtualClock &clock) : clock_(clock) {}
    QByteArray readAll() override { return {}; }
    bool write(const QByteArray &) override { return true; }
    // Advances the virtual clock by the whole time-out and reports no input, so an exchange on
    // this line fails only after its full time-out, in virtual time.
    bool waitForInput(int timeoutMs) override
    {
        clock_.sleepMs(timeoutMs);
        return false;
    }

private:
    VirtualClock &clock_;
};

// Port 2: a device that stays silent; port 12: the simulated adapter.
class TwoPorts final : public SerialPortProvider {
public:
    TwoPorts(sim::SimPortProvider &adapter, VirtualClock &clock) : adapter_(adapter), clock_(clock) {}
    // Counts every open request by number. Port 2 gives the silent line, port 12 gives the
    // simulated adapter opened as its port 3, and any other number yields nullptr.
    std::unique_ptr<SerialDevice> open(int n) override
    {
        ++opens[n];
        if (n == 2)
            return std::make_unique<SilentDevice>(clock_);
        if (n == 12)
            return adapter_.open(3);
        return nullptr;
    }
    std::map<int, int> opens;

private:
    sim::SimPortProvider &adapter_;
    VirtualClock &clock_;
};

} // namespace

class LinkPanel : public ::testing::Test {
protected:
    LinkPanel() : w(rig.makeWindow()) { w.startUp(); }
    QPushButton *button(const char *name) { return w.control<QPushButton>(QString::fromLatin1(name)); }
    QLineEdit *text(const char *name) { return w.control<QLineEdit>(QString::fromLatin1(name)); }

    ProgramRig rig;
    frmTest &w;
};

TEST_F(LinkPanel, SendsTheTypedCommandUnchangedAndShowsTheReply)
{
    // The log is cleared after start-up so that only the two typed commands are compared, each
    // sent exactly as typed.
    rig.bench.adapter().clearLog();
    text("Text_d_send")->setText(QStringLiteral("A_DSH"));
    button("Command_D_SEND")->click();
    EXPECT_EQ(text("Text_d_recv")->text(), QStringLiteral("20"));
    text("Text_d_send")->setText(QStringLiteral("OWIR-00-00"));
    button("Command_D_SEND")->click();
    EXPECT_EQ(rig.log(), (QStringList{QStringLiteral("A_DSH"), QStringLiteral("OWIR-00-00")}));
}

TEST_F(LinkPanel, EngineeringButtonsSendTheirCommands)
{
    rig.bench.adapter().clearLog();
    button("Command_Engineering")->click();
    button("Command_un_eng")->click();
    button("Command2")->click();
    EXPECT_EQ(rig.log(), (QStringList{QStringLiteral("EGR"), QStringLiteral("UNEGR"), QStringLiteral("OWISTART")}));
}

// Both ports open, so the list shows COM02 and COM012, but the connection and the selection land
// on 12, the port that answers. Choosing the first entry then moves the link to port 2 and opens
// it, even though that line stays silent.
TEST(LinkControls, ConnectUsesTheFirstPortThatAnswersAndTheListFollowsTheOperator)
{
    ProgramRig rig;
    TwoPorts ports(rig.ports, rig.clock());
    AdapterLink link(rig.profile, ports, rig.clock(), rig.status);
    AdapterConnector connector(link, ports, rig.status);
    ShellServices services{rig.profile,
                           link,
                           connector,
                           ports,
                           rig.clock(),
                           rig.prompt,
                           rig.status,
                           rig.folder.path(),
                           QStringLiteral(RX_SKIN_SOURCE_DIR)};
    frmTest w(services);
    w.setShowOnStartUp(false);
    ASSERT_TRUE(w.startUp());

    auto *com = w.control<QComboBox>(QStringLiteral("Com"));
    ASSERT_EQ(com->count(), 2);
    EXPECT_EQ(com->itemText(0), QStringLiteral("COM02"));
    EXPECT_EQ(com->itemText(1), QStringLiteral("COM012"));
    EXPECT_EQ(com->currentText(), QStringLiteral("COM012"));
    EXPECT_EQ(link.portNumber(), 12);
    EXPECT_EQ(w.statusText(), QStringLiteral("已载入特征参数。"));

    com->setCurrentIndex(0);
    EXPECT_EQ(link.portNumber(), 2);
    EXPECT_TRUE(link.isPortOpen());

    // The hidden port search lists again and selects the last entry.
    w.control<QPushButton>(QStringLiteral("Command1_find_com"))->click();
    EXPECT_EQ(com->currentText(), QStringLiteral("COM012"));
    EXPECT_EQ(link.portNumber(), 12);
}
