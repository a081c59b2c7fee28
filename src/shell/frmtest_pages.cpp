// Construction of the main window's controls on the designed canvas.
#include "shell/controls.h"
#include "shell/designgrid.h"
#include "shell/frmtest.h"
#include "shell/tabcontrol.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

namespace rx::shell {

using namespace controls;

namespace {

// Creates a page with no parent and gives it the designed page geometry; buildWindow then hands it
// to SSTab1, and the feature folders later find it by the name given here (Picture0 to Picture3).
QWidget *container(const QString &name)
{
    auto *w = new QWidget;
    w->setObjectName(name);
    w->setGeometry(design::page);
    return w;
}

// A label in front of a control: named after it, right-aligned.
void labelFor(QWidget *parent, const QString &control, const QString &caption, QRect place)
{
    // The label's name is the control's name with "Label_" in front, so code holding a control's
    // name can reach its caption: "ComboBox_pifu" gets "Label_ComboBox_pifu".
    label(parent, QStringLiteral("Label_") + control, caption, place);
}

} // namespace

// client_ must already exist, because the tab control, progress bar and timer are all made its
// children, and control<T>() searches only below client_.
void frmTest::buildWindow()
{
    // The font is set on client_ before any child exists, so every control made below inherits the
    // design point size unless it sets its own font, as the warning note and the live meter fields
    // do.
    QFont base = font();
    base.setPointSizeF(design::fontPoints);
    client_->setFont(base);

    SSTab1 = new TabControl(client_);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setGeometry(design::tabControl);
    SSTab1->setDesignedStrip(design::tabStrip, design::tabControl.height());

    // The loop count of 4 has to match this array's length; each caption becomes a tab and each
    // page gets the name Picture plus its index.
    static const char *const captions[] = {"调试器电流/电压表校准", "变送器校准(用户操作)", "高级功能", "功能验证1"};
    for (int i = 0; i < 4; ++i) {
        QWidget *page = container(QStringLiteral("Picture%1").arg(i));
        SSTab1->addPage(QString::fromUtf8(captions[i]), page);
    }
    // The pages are filled only after all four are added, so page(index) can return each of them,
    // and controls built on one page can already be found through control<T>() while another page
    // is being built.
    buildPage0(page(0));
    buildPage1(page(1));
    buildPage2(page(2));
    buildPage3(page(3));

    ProgressBar = new QProgressBar(client_);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(design::progressBar);
    // The bar runs from 0 to 255, starts empty and shows no percentage text.
    ProgressBar->setRange(0, 255);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);

    // QMainWindow::statusBar() creates the bar the first time it is called, so this call is also
    // what puts a status bar in the window.
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    statusPanel_ = new QLabel;
    statusPanel_->setObjectName(QStringLiteral("StatusBar1_Panel1"));
    statusPanel_->setMinimumWidth(400);
    // Chinese and Latin texts may come from different font families of
    // different heights; the bar keeps the height of the taller so the pages
    // above it do not move with the text.
    statusPanel_->setText(QStringLiteral("已载入特征参数。Ag℃"));
    // The height is measured while the sample text is set and becomes the minimum; clearing it
    // afterwards leaves the panel blank until showStatus writes to it, but the height stays.
    statusPanel_->setMinimumHeight(statusPanel_->sizeHint().height());
    statusPanel_->clear();
    // A stretch of 1 gives the message panel the spare width, and the program's display name sits
    // at the right as a permanent panel that status messages do not cover.
    StatusBar1->addWidget(statusPanel_, 1);
    auto *programPanel = new QLabel(services_.profile.displayName);
    programPanel->setObjectName(QStringLiteral("StatusBar1_Panel2"));
    StatusBar1->addPermanentWidget(programPanel);

    // Parented to client_ so that control<GuardedTimer>("Timer_adc") finds it. Setting the
    // interval alone does not start it: a GuardedTimer ticks only when it is enabled and its
    // interval is above 0, so nothing fires until start() is called.
    Timer_adc = new GuardedTimer(guard_, QStringLiteral("Timer_adc"), client_);
    Timer_adc->setInterval(200);
}

// Tab 0: the adapter page. The meter frames come from the meter subsystem.
void frmTest::buildPage0(QWidget *p)
{
    // The test frame begins 10 px right of the voltmeter frame and stretches to 8 px short of the
    // client area's right edge, so its width w follows the meter layout.
    const int x = design::voltmeterFrame.right() + 10;
    const int w = design::clientArea.width() - 8 - x;

    auto *test = frame(p, QStringLiteral("Frame_d_test"), QStringLiteral("调试器单指令收发测试"), at(x, 8, w, 150));
    label(test, QStringLiteral("Label_Text_d_send"), QStringLiteral("发送缓冲区:"), at(12, 38, 86, 32));
    // Starting at 102 with width w - 114, the send field ends 12 px inside the frame; it starts
    // out holding "VER".
    Text_d_send = text(test, QStringLiteral("Text_d_send"), at(102, 38, w - 114, 32), QStringLiteral("VER"));
    label(test, QStringLiteral("Label_Text_d_recv"), QStringLiteral("接受缓冲区:"), at(12, 82, 86, 32));
    // The receive field ends at w - 118, which leaves a 10 px gap before the send button at w -
    // 108; that button, 96 wide, also ends 12 px inside the frame.
    Text_d_recv = meterText(test, QStringLiteral("Text_d_recv"), at(102, 82, w - 220, 32));
    Text_d_recv->setReadOnly(true);
    button(test, QStringLiteral("Command_D_SEND"), QStringLiteral("发送指令"), at(w - 108, 81, 96, 34));

    const int warnTop = 166;
    // QRect::bottom() is the last pixel row, so adding 1 makes the warning frame end level with
    // the ammeter frame: for example a bottom() of 615 gives a height of 616 - 166 = 450.
    const int warnHeight = design::ammeterFrame.bottom() + 1 - warnTop;
    auto *warn = frame(p, element(QStringLiteral("Frame0"), 11), QStringLiteral("注意"), at(x, warnTop, w, warnHeight));
    auto *note = label(warn, QStringLiteral("Label_warning"),
                       QStringLiteral("电压表和电流表是锁定的，如果确实需要校准时，请联系Velmora科技。"
                                      "错误的数据修改会导致调试器无法工作。"),
                       at(16, 34, w - 32, 120), false);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A dynamic property that style rules can select on; the live meter fields and the maker label
    // set other values of the same property.
    note->setProperty("display", QStringLiteral("warning"));
    QFont emphasis = note->font();
    emphasis.setPointSizeF(11);
    note->setFont(emphasis);
    // The skin row is placed 52 px above the frame's bottom, so it stays at the bottom however
    // tall warnHeight turns out.
    labelFor(warn, QStringLiteral("ComboBox_pifu"), QStringLiteral("界面皮肤:"), at(12, warnHeight - 52, 86, 32));
    ComboBox_pifu = list(warn, QStringLiteral("ComboBox_pifu"), at(102, warnHeight - 52, 190, 32));
}

// Tab 1: the eight steps and the read-outs.
void frmTest::buildPage1(QWidget *p)
{
    // Column A: steps 1-4 and the live meters.
    auto *s1 = frame(p, QStringLiteral("Frame_0(0)"), QStringLiteral("串口选择       第1步"), at(8, 6, 324, 68));
    // The port list and the connect button share step 1's frame; the list's name "Com" is the one
    // the link's handlers use.
    Com = list(s1, QStringLiteral("Com"), at(14, 28, 132, 30));
    Command_LJ_EVM = button(s1, QStringLiteral("Command_LJ_EVM"), QStringLiteral("连接VX17"), at(156, 27, 154, 32),
                            QStringLiteral("搜索端口，自动连接调试工具。"));
    // Occupies the same place as the connect button and is hidden right away, so only the connect
    // button shows at start.
    Command1_find_com = button(s1, QStringLiteral("Command1_find_com"), QStringLiteral("找端口"), at(156, 27, 80, 32));
    Command1_find_com->hide();

    // Step 2 is built between steps 1 and 3 so that the frames of column A are made in the order
    // they appear from top to bottom.
    buildStep2(p);

    auto *s3 = frame(p, QStringLiteral("Frame_0(1)"), QStringLiteral("连接变送器      第3步"), at(8, 290, 324, 68));
    button(s3, QStringLiteral("Command_WR_ACT"), QStringLiteral("激活通信"), at(14, 27, 142, 32),
           QStringLiteral("激活通信连接以后按钮变绿，表示通信畅通。"));
    button(s3, QStringLiteral("Command_OWI_READ"), QStringLiteral("全读数据"), at(168, 27, 142, 32),
           QStringLiteral("读取板卡内部所有设置数据。"));

    auto *s4 = frame(p, QStringLiteral("Frame6"), QStringLiteral("DAC校准  第4步"), at(8, 364, 324, 68));
    button(s4, QStringLiteral("Command_dac_jz"), QStringLiteral("DAC校准"), at(14, 27, 142, 32),
           QStringLiteral("每一个板卡只需要做一次校准即可，这是板卡的基础电流校准。校准完并没有保存数据，"
                          "在烧写EEPROM之后才会保存。"));

    // The two live read-outs are placed 72 px apart inside a 178 px frame; each is 64 px tall and
    // drawn in a bold 24-point font.
    auto *meters = frame(p, QStringLiteral("Frame19"), QStringLiteral("调试器实时测量"), at(8, 438, 324, 178));
    for (const auto &[name, y] :
         {std::pair{QStringLiteral("Text_VOL"), 28}, std::pair{QStringLiteral("Text_AMP"), 100}}) {
        auto *t = text(meters, name, at(14, y, 296, 64));
        t->setProperty("display", QStringLiteral("live"));
        t->setAlignment(Qt::AlignCenter);
        t->setReadOnly(true);
        QFont big = t->font();
        big.setPointSizeF(24);
        big.setBold(true);
        t->setFont(big);
    }

    buildSteps5And6(p);
    buildStep7(p);
    buildPage1Bottom(p);
}

void frmTest::buildStep2(QWidget *p)
{
    // Step 2's frame starts disabled, and in Qt a disabled parent also disables every button and
    // field built inside it below.
    Frame_2 = frame(p, QStringLiteral("Frame_2"), QStringLiteral("目标输出选择    第2步"), at(8, 80, 324, 204));
    Frame_2->setEnabled(false);
    const std::pair<const char *, const char *> targets[] = {{"Command_juedui_v", "5V绝对"},
                                                             {"Command_bili_v", "5V比例"},
                                                             {"Command_dianliu", "电流"},
                                                             {"Command_10V", "10V"}};
    // The four target buttons are 70 wide and 74 apart, at x = 14, 88, 162 and 236; the last one
    // ends at 306, inside the 324 px frame.
    for (int i = 0; i < 4; ++i)
        button(Frame_2, QString::fromLatin1(targets[i].first), QString::fromUtf8(targets[i].second),
               at(14 + i * 74, 28, 70, 32));

    labelFor(Frame_2, QStringLiteral("Text_bs_vjl"), QStringLiteral("电压:"), at(8, 72, 46, 28));
    text(Frame_2, QStringLiteral("Text_bs_vjl"), at(58, 72, 74, 28));
    text(Frame_2, QStringLiteral("Text_bs_vjh"), at(138, 72, 74, 28));
    // The unit label comes after the high field and is named by hand in the same "Label_" +
    // control form that labelFor uses.
    label(Frame_2, QStringLiteral("Label_Text_bs_vjh"), QStringLiteral("V"), at(216, 72, 26, 28), false);
    labelFor(Frame_2, QStringLiteral("Text_bs_ajl"), QStringLiteral("电流:"), at(8, 106, 46, 28));
    text(Frame_2, QStringLiteral("Text_bs_ajl"), at(58, 106, 74, 28));
    text(Frame_2, QStringLiteral("Text_bs_ajh"), at(138, 106, 74, 28));
    label(Frame_2, QStringLiteral("Label_Text_bs_ajh"), QStringLiteral("mA"), at(216, 106, 26, 28), false);
    button(Frame_2, QStringLiteral("Command_JZ_SAVE"), QStringLiteral("保存"), at(244, 71, 66, 30),
           QStringLiteral("保存当前电压电流数据。"));
    button(Frame_2, QStringLiteral("Command_tuoji"), QStringLiteral("脱机"), at(244, 105, 66, 30),
           QStringLiteral("脱机参数设置"));

    // The caption of this board button comes from the profile, so it can differ between builds
    // that share this layout.
    button(Frame_2, QStringLiteral("Command_RX9K"), services_.profile.boardButtonCaption, at(14, 150, 144, 40));
    button(Frame_2, QStringLiteral("Command9"), QStringLiteral("RX-9KP"), at(166, 150, 144, 40));
}

void frmTest::buildSteps5And6(QWidget *p)
{
    auto *s5 = frame(p, QStringLiteral("Frame_3"), QStringLiteral("传感器类型选择   第5步"), at(340, 6, 330, 166));
    option(s5, QStringLiteral("Option_jl_a"), QStringLiteral("恒流"), at(16, 28, 72, 28));
    option(s5, QStringLiteral("Option_jl_v"), QStringLiteral("恒压"), at(96, 28, 72, 28));
    button(s5, QStringLiteral("Command_sensor_tuijian"), QStringLiteral("推荐值"), at(222, 27, 94, 30));
    const std::pair<const char *, const char *> excitation[] = {
        {"Combo_IEXC1_set", "恒流激励1:"}, {"Combo_IEXC2_set", "恒流激励2:"}, {"Combo_ref_set", "恒压激励:"}};
    // Rows are 32 px apart from y = 64 (64, 96, 128); the last row ends at 156, inside the 166 px
    // step 5 frame.
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromLatin1(excitation[i].first);
        labelFor(s5, name, QString::fromUtf8(excitation[i].second), at(8, 64 + i * 32, 88, 28));
        list(s5, name, at(100, 64 + i * 32, 216, 28));
    }

    auto *s6 = frame(p, QStringLiteral("Frame1"), QStringLiteral("温补校准设置      第6步"), at(340, 178, 330, 438));
    labelFor(s6, QStringLiteral("Combo_jz_temnum"), QStringLiteral("温度点数:"), at(8, 28, 76, 28));
    list(s6, QStringLiteral("Combo_jz_temnum"), at(88, 28, 66, 28));
    labelFor(s6, QStringLiteral("Combo_jz_ylnum"), QStringLiteral("压力点数:"), at(162, 28, 80, 28));
    list(s6, QStringLiteral("Combo_jz_ylnum"), at(246, 28, 70, 28));
    const std::pair<const char *, const char *> channel[] = {
        {"Combo_sp_pga", "压力P_PGA:"},        {"Combo_odr_p_set", "设定速率:"},   {"Combo_odr_p_shidi", "实地速率:"},
        {"Combo_EXT_TEMP_set", "温度源选择:"}, {"Combo_GAIN_T_set", "温度T_PGA:"}, {"Combo_ODR_T_set", "温度速率:"}};
    // Six rows from y = 62 to 222; the clamp heading at 256 is placed below the last row, which
    // ends at 250.
    for (int i = 0; i < 6; ++i) {
        const QString name = QString::fromLatin1(channel[i].first);
        labelFor(s6, name, QString::fromUtf8(channel[i].second), at(8, 62 + i * 32, 88, 28));
        list(s6, name, at(100, 62 + i * 32, 216, 28));
    }
    label(s6, QStringLiteral("Label_clamp"), QStringLiteral("输出箝位设置："), at(14, 256, 200, 24), false);
    labelFor(s6, QStringLiteral("Combo_CLAMPH"), QStringLiteral("高箝位:"), at(8, 282, 88, 28));
    list(s6, QStringLiteral("Combo_CLAMPH"), at(100, 282, 130, 28));
    labelFor(s6, QStringLiteral("Combo_CLAMPL"), QStringLiteral("低箝位:"), at(8, 314, 88, 28));
    list(s6, QStringLiteral("Combo_CLAMPL"), at(100, 314, 130, 28));
    labelFor(s6, QStringLiteral("Label_input_mv"), QStringLiteral("信号范围:"), at(8, 348, 88, 28));
    // labelFor has already used the caption's name, "Label_Label_input_mv", so a lookup of
    // "Label_input_mv" finds this value label, which starts out showing "mv", and not the caption.
    label(s6, QStringLiteral("Label_input_mv"), QStringLiteral("mv"), at(100, 348, 216, 28), false);
    button(s6, QStringLiteral("Command_autoset_pga"), QStringLiteral("自动增益"), at(10, 390, 98, 34),
           QStringLiteral("将压力加压到最大压力，点击此按钮自动测试信号并设置好片内PGA增益值。"));
    button(s6, QStringLiteral("Command_ZF"), QStringLiteral("正负切换"), at(116, 390, 98, 34),
           QStringLiteral("输入信号的正负切换，如果采集的数据为反值，请切换输入极性。"));
    button(s6, QStringLiteral("Command_set_ok"), QStringLiteral("应用设置"), at(222, 390, 96, 34));
}

void frmTest::buildStep7(QWidget *p)
{
    auto *s7 = frame(p, QStringLiteral("Frame_4"), QStringLiteral("多点温度校准    第7步"), at(678, 6, 680, 334));
    // The column headings are centred, while labelFor labels keep their own alignment.
    auto heading = [s7](const QString &name, const QString &caption, QRect place) {
        auto *l = label(s7, name, caption, place);
        l->setAlignment(Qt::AlignCenter);
    };
    heading(QStringLiteral("Label_tem_sj"), QStringLiteral("温补点↓"), at(10, 28, 66, 26));
    heading(QStringLiteral("Label_tem_cj"), QStringLiteral("温度采集↓"), at(80, 28, 92, 26));
    heading(QStringLiteral("Label_ds"), QStringLiteral("标准值→"), at(174, 28, 62, 26));
    // The standard-value columns sit at x = 242, 348, 454 and 560; at a width of 98 the last one
    // ends at 658, inside the 680 px step 7 frame.
    const auto column = [](int k) { return 242 + k * 106; };
    for (int k = 0; k < 4; ++k)
        text(s7, element(QStringLiteral("Text_ds"), k), at(column(k), 28, 98, 28));

    static const char *const tempDefaults[] = {"-20", "25", "85", "85"};
    for (int r = 0; r < 4; ++r) {
        // Rows are 78 px apart (y = 66, 144, 222, 300), which leaves room for a field and its
        // capture button 32 px below it.
        const int y = 66 + r * 78;
        text(s7, element(QStringLiteral("Text_tem_sj"), r), at(10, y, 66, 28), QString::fromLatin1(tempDefaults[r]));
        // Only the first row starts with a collected temperature ("25"); the other rows start
        // empty.
        text(s7, element(QStringLiteral("Text_tem_cj"), r), at(80, y, 92, 28),
             r == 0 ? QStringLiteral("25") : QString());
        // Row 3 gets only its two temperature fields. The break skips its capture button and its
        // grid, so the Text_temp and Command_padc_cj families exist only for rows 0 to 2.
        if (r == 3)
            break;
        button(s7, element(QStringLiteral("Command_temp_cj"), r), QStringLiteral("采集"), at(176, y, 58, 28));
        for (int k = 0; k < 4; ++k) {
            text(s7, element(QStringLiteral("Text_temp_%1").arg(r), k), at(column(k), y, 98, 28));
            // Each capture button sits 32 px below its field; in row 2 that is y = 254 to 282,
            // which ends before row 3 starts at 300.
            button(s7, element(QStringLiteral("Command_padc_cj%1").arg(r), k), QStringLiteral("采集"),
                   at(column(k), y + 32, 98, 28));
        }
    }
    // Placed where row 3's capture button would have been, and hidden.
    button(s7, QStringLiteral("Command_auto_wbds"), QStringLiteral("均分压力"), at(176, 300, 58, 28))->hide();
}

void frmTest::buildPage1Bottom(QWidget *p)
{
    auto *s8 = frame(p, QStringLiteral("Frame4"), QStringLiteral("计算结果/下载数据  第8步"), at(678, 346, 488, 68));
    button(s8, QStringLiteral("Command_XUJS"), QStringLiteral("计算写入"), at(12, 27, 110, 32));
    button(s8, QStringLiteral("Command_EEPROM_WR"), QStringLiteral("数据固化"), at(130, 27, 110, 32),
           QStringLiteral("当前参数固话到板卡EEPROM中。"));
    button(s8, QStringLiteral("Command_BS_JZ_END"), QStringLiteral("释放板卡"), at(248, 27, 110, 32),
           QStringLiteral("如果中途想释放变送器，点击此按钮"));
    button(s8, QStringLiteral("Command_verify"), QStringLiteral("校验"), at(366, 27, 110, 32),
           QStringLiteral("计算写入并释放板卡后校验：在参考压力下逐点测量输出误差，给出结论，保存记录并导出校准证书"));

    button(p, QStringLiteral("Command_bf_rd"), QStringLiteral("读取备份"), at(1174, 352, 88, 30));
    button(p, QStringLiteral("Command_jmbf"), QStringLiteral("备份数据"), at(1270, 352, 88, 30),
           QStringLiteral("备份本次数据以后打开软件默认的就是此次数据"));
    // Shares the place of "Command_bf_rd" and is hidden, so only the backup-read button shows
    // there.
    button(p, QStringLiteral("Command_shuju_save"), QStringLiteral("数据库保存"), at(1174, 352, 88, 30))->hide();
    button(p, QStringLiteral("Command_fc_init"), QStringLiteral("工厂写入"), at(1174, 386, 184, 30));

    auto *info = frame(p, QStringLiteral("Frame_5"), QStringLiteral("信息输出"), at(678, 420, 298, 168));
    const std::pair<const char *, const char *> readouts[] = {
        {"Text_PADC", "PADC:"}, {"Text_PADC_MV", "PmV:"}, {"Text_TADC", "TADC:"}, {"Text_tADC_MV", "T:"}};
    // The four read-outs are 34 px apart from y = 28. Their captions are plain ASCII, so
    // fromLatin1 is enough to read them.
    for (int i = 0; i < 4; ++i) {
        const QString name = QString::fromLatin1(readouts[i].first);
        const QRect place = at(8, 28 + i * 34, 62, 28);
        // The fourth caption is not named after its field; it gets element("Label_Q", 5), so it
        // has no "Label_Text_tADC_MV" label.
        if (i == 3)
            label(info, element(QStringLiteral("Label_Q"), 5), QString::fromLatin1(readouts[i].second), place);
        else
            labelFor(info, name, QString::fromLatin1(readouts[i].second), place);
        meterText(info, name, at(74, 28 + i * 34, 210, 28))->setReadOnly(true);
    }
    auto *maker = label(p, QStringLiteral("Label_maker"), QStringLiteral("Velmora科技  RX-500系列电路板校准"),
                        at(678, 592, 298, 24), false);
    maker->setProperty("display", QStringLiteral("note"));

    auto *scale =
        frame(p, QStringLiteral("Frame_scale"), QStringLiteral("高级功能  量程迁移和缩放"), at(984, 420, 374, 196));
    // percent marks the range fields, which get a "%" unit label after their text field.
    struct Field {
        const char *name;
        const char *caption;
        bool percent;
    };
    const Field left[] = {{"HP0", "原量程高:", true},
                          {"LP0", "原量程低:", true},
                          {"Text_scale_off", "原OFF:", false},
                          {"Text_scale_s", "原S:", false}};
    const Field right[] = {{"HP1", "新量程高:", true},
                           {"LP1", "新量程低:", true},
                           {"Text_scale_off_X", "新OFF:", false},
                           {"Text_scale_s_X", "新S:", false}};
    // The left column starts at x = 4 and the right at 186. In each, the text field is at x + 76
    // and is 82 wide, and the "%" label is at x + 160; on the right that ends at 362, inside the
    // 374 px frame.
    for (int side = 0; side < 2; ++side) {
        const int x = side == 0 ? 4 : 186;
        for (int i = 0; i < 4; ++i) {
            const Field &f = side == 0 ? left[i] : right[i];
            const QString name = QString::fromLatin1(f.name);
            const int y = 26 + i * 32;
            labelFor(scale, name, QString::fromUtf8(f.caption), at(x, y, 72, 28));
            text(scale, name, at(x + 76, y, 82, 28));
            if (f.percent)
                label(scale, QStringLiteral("Label_%1_unit").arg(name), QStringLiteral("%"), at(x + 160, y, 16, 28),
                      false);
        }
    }
    // control<T>() searches all of client_'s descendants, so these fields are found only once the
    // page belongs to client_'s tree; the page was handed to SSTab1 before buildPage1 ran. The
    // original range starts out as 4.000 to 20.000.
    control<QLineEdit>(QStringLiteral("HP0"))->setText(QStringLiteral("20.000"));
    control<QLineEdit>(QStringLiteral("LP0"))->setText(QStringLiteral("4.000"));
    button(scale, QStringLiteral("Command_scale_read"), QStringLiteral("读取板卡数据"), at(8, 156, 116, 30));
    button(scale, QStringLiteral("Command_scal_en"), QStringLiteral("计算新数据"), at(130, 156, 112, 30));
    button(scale, QStringLiteral("Command_fac"), QStringLiteral("恢复初始状态"), at(248, 156, 116, 30));
}

// Tab 2: the register option page fills the area above; the link's engineering
// buttons and the skin test sit below it.
void frmTest::buildPage2(QWidget *p)
{
    // bottom() is inclusive, so adding 9 leaves an 8 px gap under the option page area: a bottom()
    // of 499 puts the frames at y = 508.
    const int y = design::optionPageArea.bottom() + 9;
    auto *eng = frame(p, QStringLiteral("Frame_eng"), QStringLiteral("工程模式"), at(8, y, 240, 60));
    button(eng, QStringLiteral("Command_Engineering"), QStringLiteral("ENG"), at(12, 24, 102, 28));
    button(eng, QStringLiteral("Command_un_eng"), QStringLiteral("UNENG"), at(124, 24, 102, 28));

    auto *skin = frame(p, QStringLiteral("Frame_pifu"), QStringLiteral("皮肤测试"), at(1040, y, 318, 60));
    labelFor(skin, QStringLiteral("Text_PIFU"), QStringLiteral("皮肤文件:"), at(8, 24, 74, 28));
    // The skin-file field starts out holding "0001", next to its load button "Command1".
    Text_PIFU = text(skin, QStringLiteral("Text_PIFU"), at(86, 24, 110, 28), QStringLiteral("0001"));
    button(skin, QStringLiteral("Command1"), QStringLiteral("加载皮肤"), at(204, 23, 102, 30));
}

// Tab 3: the register grid fills the left; checksum, one-wire start,
// algorithm test and the board test frames on the right.
void frmTest::buildPage3(QWidget *p)
{
    // As on page 0, the right-hand frames begin 12 px past the register grid and stretch to 8 px
    // short of the client area's right edge.
    const int x = design::registerGridArea.right() + 12;
    const int w = design::clientArea.width() - 8 - x;
    auto *tools = frame(p, QStringLiteral("Frame_tools"), QStringLiteral("寄存器工具"), at(x, 8, w, 68));
    button(tools, QStringLiteral("Command_CRC"), QStringLiteral("CRC计算"), at(12, 27, 130, 32));
    button(tools, QStringLiteral("Command2"), QStringLiteral("OWISTART"), at(152, 27, 130, 32));
    button(tools, QStringLiteral("Command_test"), QStringLiteral("测试算法"), at(292, 27, 130, 32));

    // Frame9 starts at y = 86, 10 px below the tools frame, which ends at 8 + 68 = 76; Frame8 at
    // 246 keeps the same 10 px gap below Frame9, which ends at 236.
    auto *f9 = frame(p, QStringLiteral("Frame9"), QStringLiteral("RX-9K测试"), at(x, 86, w, 150));
    button(f9, QStringLiteral("Command3"), QStringLiteral("激活"), at(12, 28, 100, 32));
    button(f9, QStringLiteral("Command4"), QStringLiteral("循环读取数据测试"), at(120, 28, 170, 32));
    button(f9, QStringLiteral("Command5"), QStringLiteral("释放通信"), at(298, 28, 100, 32));
    button(f9, QStringLiteral("Command10"), QStringLiteral("Command10"), at(406, 28, 110, 32));
    auto *bit0 = button(f9, QStringLiteral("Command11"), QStringLiteral("写0位1"), at(524, 28, 100, 32));
    // Whether this button shows depends on the profile; it is still created and named either way,
    // so lookups by name find it.
    bit0->setVisible(services_.profile.hasWriteBit0Button);
    labelFor(f9, QStringLiteral("Text1"), QStringLiteral("读取结果:"), at(8, 70, 76, 28));
    // Starting at 88 with width w - 100, the result field ends 12 px inside the frame, as the send
    // field on page 0 does.
    meterText(f9, QStringLiteral("Text1"), at(88, 70, w - 100, 28))->setReadOnly(true);
    const std::pair<const char *, const char *> counters[] = {
        {"Text3", "失败次数:"}, {"Text4", "成功次数:"}, {"Text5", "备用:"}};
    // The counters are spaced 180 px apart (labels at x = 8, 188 and 368), and each starts at "0".
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromLatin1(counters[i].first);
        labelFor(f9, name, QString::fromUtf8(counters[i].second), at(8 + i * 180, 108, 76, 28));
        text(f9, name, at(88 + i * 180, 108, 80, 28), QStringLiteral("0"));
    }

    auto *f8 = frame(p, QStringLiteral("Frame8"), QStringLiteral("RX-9K的DAC测试"), at(x, 246, w, 110));
    button(f8, QStringLiteral("Command6"), QStringLiteral("直接写DAC"), at(12, 28, 120, 32));
    // The three DAC fields start at "1000" and the current field at "4.000", with the unit label
    // following it.
    text(f8, QStringLiteral("Text6"), at(140, 30, 90, 28), QStringLiteral("1000"));
    button(f8, QStringLiteral("Command7"), QStringLiteral("自动校准DAC"), at(250, 28, 120, 32));
    text(f8, QStringLiteral("Text7"), at(378, 30, 90, 28), QStringLiteral("1000"));
    text(f8, QStringLiteral("Text8"), at(476, 30, 90, 28), QStringLiteral("1000"));
    button(f8, QStringLiteral("Command8"), QStringLiteral("直接写电流"), at(12, 68, 120, 32));
    text(f8, QStringLiteral("Text9"), at(140, 70, 90, 28), QStringLiteral("4.000"));
    label(f8, QStringLiteral("Label_Text9_unit"), QStringLiteral("mA"), at(234, 70, 30, 28), false);
}

} // namespace rx::shell
