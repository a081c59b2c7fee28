/*
 * Checks how the frmTest window built by ProgramRig starts up and how it is laid out. The StartUp
 * tests call startUp() and then read the simulated adapter's command log, the window title, the
 * status text and the enabled state of the step frames. Their cases are a working connect, no port
 * at all, an adapter that never answers, and a record store that cannot be opened. Startup hooks
 * are replaced with recorders to check when the other subsystems run relative to the first adapter
 * command. The MainWindow tests check the four pages, the eight step frames and the named controls
 * with their first captions and texts, without starting up.
 */
#include "programrig.h"

#include "shell/stepstate.h"
#include "shell/tabcontrol.h"
#include "sim/simfaults.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace rx;
using namespace rx::shell;
using rx::testsupport::ProgramRig;

namespace {

// Expected window title once the connect succeeds; with no port the title stays
// AdapterConnector::captionBase, so it changes only on success.
const QString connectedCaption = QStringLiteral("RX-500系列电路板校准软件/VX17V1.04/已建立连接!");
// Status text left in view when no adapter connects, expected in both the no-port and the no-reply
// cases.
const QString failedText = QStringLiteral("连接失败，请检查端口是否正确，调试器是否正常！");

} // namespace

// Tests must get their window through window() so the status messages shown during startUp() are
// captured.
class StartUp : public ::testing::Test {
protected:
    frmTest &window()
    {
        frmTest &w = rig.makeWindow();
        // Every status string is kept, including ones later replaced, so a test can find the port
        // message even though statusText() ends on a later one; the receiver is the window, so the
        // connection ends with it.
        QObject::connect(&w, &frmTest::statusShown, &w, [this](const QString &t) { statuses << t; });
        return w;
    }

    // Built with its defaults; tests that need another profile or no ports build their own rig.
    ProgramRig rig;
    QStringList statuses;
};

TEST_F(StartUp, ConnectsToTheAdapterAndReportsTheParametersLoaded)
{
    frmTest &w = window();
    int connectedSignals = 0;
    // Counts the adapterConnected signal so a repeated connect during startup would show as more
    // than one.
    QObject::connect(&w, &frmTest::adapterConnected, [&] { ++connectedSignals; });

    // Before startUp() the title is the start caption, so the later title change shows that the
    // connect happened.
    EXPECT_EQ(w.windowTitle(), frmTest::startCaption);
    ASSERT_TRUE(w.startUp());

    // The connect asks for the version, then the meter page reads the
    // adapter's meter constants.
    ASSERT_FALSE(rig.log().isEmpty());
    // The version request must be the first command and must be sent only once, which the next
    // check enforces.
    EXPECT_EQ(rig.log().first(), QStringLiteral("VER"));
    EXPECT_EQ(rig.log().count(QStringLiteral("VER")), 1);
    EXPECT_TRUE(rig.log().contains(QStringLiteral("A_ADL")));
    EXPECT_EQ(w.windowTitle(), connectedCaption);
    // Looked for in the captured statuses, because the final status text has replaced it by the
    // end of startup.
    EXPECT_TRUE(statuses.contains(QStringLiteral("当前端口COM03与调试器连接成功！")));
    EXPECT_EQ(w.statusText(), QStringLiteral("已载入特征参数。"));
    // Step 2's frame starts disabled (see the MainWindow test) and is enabled only by a successful
    // connect.
    EXPECT_TRUE(w.stepFrame(2)->isEnabled());
    EXPECT_EQ(stepState(w.control(QStringLiteral("Command_LJ_EVM"))), StepState::Done);
    EXPECT_EQ(connectedSignals, 1);
    // The combo shows the port padded to two digits ("COM03"), while the link holds the plain
    // number 3.
    EXPECT_EQ(w.control<QComboBox>(QStringLiteral("Com"))->currentText(), QStringLiteral("COM03"));
    EXPECT_EQ(rig.link.portNumber(), 3);
    // Tab 1 is the page that holds all eight step frames.
    EXPECT_EQ(w.selectedTab(), 1);
}

TEST_F(StartUp, WithoutAnyPortTheFailureStaysInViewAndTheWindowStaysUsable)
{
    // The last argument 0 leaves the rig with no port to find, as the empty port combo checked
    // below shows.
    ProgramRig none(ProgramProfile::rx40m(), rx::testsupport::Records::InMemory, 0);
    frmTest &w = none.makeWindow();
    // A failed connect does not end startup; only a record store that cannot be opened makes
    // startUp() return false.
    ASSERT_TRUE(w.startUp());

    EXPECT_TRUE(none.log().isEmpty());
    EXPECT_EQ(w.statusText(), failedText);
    EXPECT_EQ(w.windowTitle(), AdapterConnector::captionBase);
    EXPECT_FALSE(w.stepFrame(2)->isEnabled());
    // The connect button stays in its Face state, not Done, and stays enabled so the user can
    // connect again.
    EXPECT_EQ(stepState(w.control(QStringLiteral("Command_LJ_EVM"))), StepState::Face);
    EXPECT_EQ(w.control<QComboBox>(QStringLiteral("Com"))->count(), 0);
    EXPECT_TRUE(w.control(QStringLiteral("Command_LJ_EVM"))->isEnabled());
}

TEST_F(StartUp, AnAdapterThatDoesNotAnswerIsPassedOverAfterItsTimeOut)
{
    // With noReply set to Always, the adapter never answers any command.
    rig.bench.adapter().faults().noReply = sim::AdapterFaults::Always;
    frmTest &w = window();
    const qint64 t0 = rig.clock().nowMs();
    ASSERT_TRUE(w.startUp());

    // Only the version request goes out; nothing further is sent to an adapter that did not answer
    // it.
    EXPECT_EQ(rig.log(), QStringList{QStringLiteral("VER")});
    // Measured on the rig's virtual clock, so the time-out of at least 400 ms passes without
    // slowing the test.
    EXPECT_GE(rig.clock().nowMs() - t0, 400);
    EXPECT_EQ(w.statusText(), failedText);
    EXPECT_FALSE(w.isConnected());

    // A later connect that finds the adapter answering makes the connection.
    rig.bench.adapter().faults().clear();
    // Clicking the connect button runs the connect again, now against an answering adapter.
    w.control<QPushButton>(QStringLiteral("Command_LJ_EVM"))->click();
    EXPECT_EQ(w.windowTitle(), connectedCaption);
    EXPECT_TRUE(w.stepFrame(2)->isEnabled());
}

TEST_F(StartUp, RunsTheOtherSubsystemsStepsInOrderBeforeConnecting)
{
    frmTest &w = window();
    QStringList order;
    auto note = [&](const char *step) {
        // Each entry is the step name plus the number of adapter commands sent so far, so ":0"
        // means it ran before the connect.
        order << QString::fromLatin1(step) + QLatin1Char(':') + QString::number(rig.log().size());
    };
    // fillLists is a list of hooks and is appended to; the other hooks are single callables and
    // are replaced.
    w.startupHooks().fillLists.push_back([&] { note("lists"); });
    // Returning true lets startup go on to load the settings record.
    w.startupHooks().openRecordStore = [&] {
        note("open");
        return true;
    };
    w.startupHooks().loadSettingsRecord = [&] { note("load"); };
    // Set so that a call would show in the order, yet it is absent from the expected list.
    w.startupHooks().reselectOutput = [&] { note("reselect"); };
    ASSERT_TRUE(w.startUp());

    // Program RX-40M does not re-select the saved output.
    EXPECT_EQ(order, (QStringList{QStringLiteral("lists:0"), QStringLiteral("open:0"), QStringLiteral("load:0")}));
}

TEST_F(StartUp, ProgramRx9kwReselectsTheSavedOutputAfterTheConnect)
{
    ProgramRig rig9(ProgramProfile::rx9kw());
    frmTest &w = rig9.makeWindow();
    QStringList seen;
    // Captures the command log at the moment of re-selection, so its contents show what had been
    // sent by then.
    w.startupHooks().reselectOutput = [&] { seen = rig9.log(); };
    ASSERT_TRUE(w.startUp());
    ASSERT_FALSE(seen.isEmpty());
    // The version request comes first, so the re-selection runs after the connect.
    EXPECT_EQ(seen.first(), QStringLiteral("VER"));
    EXPECT_TRUE(seen.filter(QStringLiteral("AVS_")).isEmpty()) << "nothing is powered before the re-selection";
    EXPECT_EQ(w.statusText(), QStringLiteral("已载入特征参数。"));
}

TEST_F(StartUp, EndsWhenTheRecordDatabaseCannotBeOpened)
{
    frmTest &w = window();
    bool loaded = false;
    // Returning false from the record store stops startup before the settings load and before the
    // connect.
    w.startupHooks().openRecordStore = [] { return false; };
    w.startupHooks().loadSettingsRecord = [&] { loaded = true; };

    EXPECT_FALSE(w.startUp());
    EXPECT_EQ(rig.prompt.messages, QStringList{QStringLiteral("必要文件被删除，程序退出!")});
    EXPECT_FALSE(loaded);
    // An empty log shows the adapter was never contacted.
    EXPECT_TRUE(rig.log().isEmpty());
}

TEST(MainWindow, HasItsPagesAndStepFramesWithTheirCaptions)
{
    ProgramRig rig;
    frmTest &w = rig.makeWindow();

    const QStringList tabs{QStringLiteral("调试器电流/电压表校准"), QStringLiteral("变送器校准(用户操作)"),
                           QStringLiteral("高级功能"), QStringLiteral("功能验证1")};
    // Checked with ASSERT so the loop below cannot index past the tab bar.
    ASSERT_EQ(w.tabs()->count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w.tabs()->tabBar()->tabText(i), tabs[i]);
        // Page objects are named Picture0 to Picture3, in the same order as the tabs.
        EXPECT_EQ(w.page(i)->objectName(), QStringLiteral("Picture%1").arg(i));
    }

    // Indexed by step - 1; stepFrame() takes steps numbered from 1.
    const std::pair<const char *, const char *> steps[] = {
        {"Frame_0(0)", "串口选择       第1步"},  {"Frame_2", "目标输出选择    第2步"},
        {"Frame_0(1)", "连接变送器      第3步"}, {"Frame6", "DAC校准  第4步"},
        {"Frame_3", "传感器类型选择   第5步"},   {"Frame1", "温补校准设置      第6步"},
        {"Frame_4", "多点温度校准    第7步"},    {"Frame4", "计算结果/下载数据  第8步"}};
    for (int step = 1; step <= 8; ++step) {
        QGroupBox *frame = w.stepFrame(step);
        ASSERT_NE(frame, nullptr) << step;
        EXPECT_EQ(frame->objectName(), QString::fromLatin1(steps[step - 1].first));
        EXPECT_EQ(frame->title(), QString::fromUtf8(steps[step - 1].second));
        // All eight step frames sit on page 1, the tab that startup selects.
        EXPECT_EQ(frame->parentWidget(), w.page(1));
    }
    // Only step 2 starts disabled.
    for (int step = 1; step <= 8; ++step)
        EXPECT_EQ(w.stepFrame(step)->isEnabled(), step != 2) << step;
}

TEST(MainWindow, PlacesTheNamedControlsOfTheSteps)
{
    ProgramRig rig;
    frmTest &w = rig.makeWindow();
    const std::pair<const char *, const char *> buttons[] = {{"Command_LJ_EVM", "连接VX17"},
                                                             {"Command_juedui_v", "5V绝对"},
                                                             {"Command_bili_v", "5V比例"},
                                                             {"Command_dianliu", "电流"},
                                                             {"Command_10V", "10V"},
                                                             {"Command_JZ_SAVE", "保存"},
                                                             {"Command_tuoji", "脱机"},
                                                             {"Command_RX9K", "RX-40M"},
                                                             {"Command9", "RX-9KP"},
                                                             {"Command_WR_ACT", "激活通信"},
                                                             {"Command_OWI_READ", "全读数据"},
                                                             {"Command_dac_jz", "DAC校准"},
                                                             {"Command_sensor_tuijian", "推荐值"},
                                                             {"Command_autoset_pga", "自动增益"},
                                                             {"Command_ZF", "正负切换"},
                                                             {"Command_set_ok", "应用设置"},
                                                             {"Command_XUJS", "计算写入"},
                                                             {"Command_EEPROM_WR", "数据固化"},
                                                             {"Command_BS_JZ_END", "释放板卡"},
                                                             {"Command_bf_rd", "读取备份"},
                                                             {"Command_jmbf", "备份数据"},
                                                             {"Command_fc_init", "工厂写入"},
                                                             {"Command_D_SEND", "发送指令"},
                                                             {"Command_Engineering", "ENG"},
                                                             {"Command_un_eng", "UNENG"},
                                                             {"Command2", "OWISTART"},
                                                             {"Command_CRC", "CRC计算"},
                                                             {"Command_test", "测试算法"},
                                                             {"Command1_find_com", "找端口"},
                                                             {"Command_temp_cj(2)", "采集"},
                                                             {"Command_padc_cj2(3)", "采集"}};
    // Each button must exist (ASSERT, so a missing one stops before it is dereferenced) and carry
    // its caption.
    for (const auto &[name, caption] : buttons) {
        auto *b = w.control<QPushButton>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), QString::fromUtf8(caption)) << name;
    }
    for (const char *name :
         {"Com", "Combo_IEXC1_set", "Combo_sp_pga", "Combo_jz_ylnum", "Combo_CLAMPL", "ComboBox_pifu"})
        EXPECT_NE(w.control<QComboBox>(QString::fromLatin1(name)), nullptr) << name;
    for (const char *name : {"Text_bs_vjl", "Text_bs_ajh", "Text_VOL", "Text_AMP", "Text_ds(3)", "Text_temp_0(0)",
                             "Text_tem_sj(3)", "Text_PADC", "Text_tADC_MV", "HP0", "Text_scale_s_X", "Text_PIFU"})
        EXPECT_NE(w.control<QLineEdit>(QString::fromLatin1(name)), nullptr) << name;
    // The find-port button exists but is hidden on page 1.
    EXPECT_FALSE(w.control(QStringLiteral("Command1_find_com"))->isVisibleTo(w.page(1)));
    EXPECT_EQ(w.control<QLineEdit>(QStringLiteral("Text_tem_sj(0)"))->text(), QStringLiteral("-20"));
    EXPECT_EQ(w.control<QLineEdit>(QStringLiteral("Text_d_send"))->text(), QStringLiteral("VER"));
    EXPECT_EQ(w.control<QLineEdit>(QStringLiteral("Text_PIFU"))->text(), QStringLiteral("0001"));
    EXPECT_EQ(w.control<QLineEdit>(QStringLiteral("HP0"))->text(), QStringLiteral("20.000"));

    // The meter timer is built with a 200 ms interval but left disabled until something starts it.
    auto *timer = w.control<GuardedTimer>(QStringLiteral("Timer_adc"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 200);
    EXPECT_FALSE(timer->isEnabled());
}

TEST(MainWindow, BoardButtonCaptionFollowsTheProgram)
{
    ProgramRig rig(ProgramProfile::rx9kw());
    frmTest &w = rig.makeWindow();
    // Under the rx9kw profile the board button's caption differs from the default rig's.
    EXPECT_EQ(w.control<QPushButton>(QStringLiteral("Command_RX9K"))->text(), QStringLiteral("RX-9KL"));
    EXPECT_FALSE(w.control(QStringLiteral("Command11"))->isVisibleTo(w.page(3)));
}
