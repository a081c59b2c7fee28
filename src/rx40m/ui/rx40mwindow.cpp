/*
 * Builds the RX-40M board window on the shared board-window shell and places every control under
 * its catalogue name. It then hands the window's actions to an Rx40mOperations built from the
 * window's session. The frames are built first, then finishBuilding adds the bottom strip with an
 * 80 ms sample interval. After that the operations are created, and wire connects clicks, double
 * clicks and list changes to them; wire dereferences operations_, so it must come last. Item boxes
 * are named through control::item, so the operations reach them by board address, and several
 * items get only hidden boxes.
 */
#include "rx40m/ui/rx40mwindow.h"

#include "common/programprofile.h"
#include "rx40m/rx40mcontrols.h"
#include "rx40m/rx40mtexts.h"
#include "shell/controls.h"
#include "shell/frmtest.h"
#include "shell/guardedtimer.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

namespace rx::rx40m::ui {

using namespace shell::controls;

namespace {

// Passed to finishBuilding as the shell's sampling interval in milliseconds.
constexpr int sampleIntervalMs = 80;

} // namespace

Rx40mWindow::Rx40mWindow(shell::frmTest &main, QWidget *parent)
    : BoardWindowShell(main, QStringLiteral("RX_40M"), text::windowCaption, designSize, parent)
{
    buildSettingsFrames();
    buildRangeFrames();
    buildAcquisitionFrame();
    buildCommandFrames();
    // The bottom strip gets the short name and the caption's text after its last '/'.
    finishBuilding(at(8, 540, 784, 14), QStringLiteral("RX-40M"), text::windowCaption.section(u'/', -1),
                   sampleIntervalMs);
    // session receives the table's item-name function and the profile's rx40mTypeCode.
    operations_ =
        std::make_unique<Rx40mOperations>(session(&DataTable::itemName, main.services().profile.rx40mTypeCode));
    wire();
}

Rx40mWindow::~Rx40mWindow() = default;

// Every item box is a meter-style line edit named after its board address; an empty tool tip
// leaves the box without one.
QLineEdit *Rx40mWindow::itemBox(QWidget *parent, int address, QRect place, const QString &toolTip)
{
    QLineEdit *box = meterText(parent, control::item(address), place);
    if (!toolTip.isEmpty())
        box->setToolTip(toolTip);
    return box;
}

void Rx40mWindow::buildSettingsFrames()
{
    // Frame1, step 1, holds item 0, the four hardware lists and Command4, which applies them.
    auto *f1 = frame(clientArea(), control::Frame1, QStringLiteral("硬件参数设置      步骤(1)"), at(8, 6, 384, 148));
    caption(f1, control::item(0), QStringLiteral("产品类型:"), at(8, 24, 72, 22));
    itemBox(f1, 0, at(84, 24, 64, 22));
    caption(f1, control::ComboBox_9k_vref, QStringLiteral("压力VREF:"), at(8, 54, 72, 22));
    list(f1, control::ComboBox_9k_vref, at(84, 54, 64, 22));
    label(f1, QStringLiteral("Label_vref_unit"), QStringLiteral("V"), at(152, 54, 16, 22), false);
    caption(f1, control::ComboBox_9K_PGA, QStringLiteral("压力PGA:"), at(186, 54, 72, 22));
    list(f1, control::ComboBox_9K_PGA, at(262, 54, 64, 22));
    caption(f1, control::ComboBox_odr, QStringLiteral("采集速率:"), at(8, 84, 72, 22));
    list(f1, control::ComboBox_odr, at(84, 84, 80, 22));
    caption(f1, control::ComboBox_si, QStringLiteral("恒流源值:"), at(186, 84, 72, 22));
    list(f1, control::ComboBox_si, at(262, 84, 64, 22));
    button(f1, control::Command4, QStringLiteral("应用设置"), at(262, 112, 112, 28));
    // Items 1-4 get hidden 18 × 20 boxes placed 20 pixels apart; they are part of the setting
    // words but have no visible field.
    for (int address = 1; address <= 4; ++address)
        itemBox(f1, address, at(8 + 20 * address, 116, 18, 20))->hide();

    // Frame3, step 2, shows the two DAC codes, items 40 and 42, each with an output button, plus
    // the DAC calibration button.
    auto *f3 = frame(clientArea(), control::Frame3, QStringLiteral("4-20mA电流校准    步骤(2)"), at(8, 160, 384, 90));
    caption(f3, control::item(40), QStringLiteral("DA_L:"), at(8, 24, 56, 22));
    itemBox(f3, 40, at(68, 24, 84, 22), QStringLiteral("4mA电流控制基准"));
    button(f3, control::Command_4maout, QStringLiteral("输出"), at(158, 23, 60, 24), QStringLiteral("4mA输出查看"));
    caption(f3, control::item(42), QStringLiteral("DA_H:"), at(8, 56, 56, 22));
    itemBox(f3, 42, at(68, 56, 84, 22), QStringLiteral("20mA电流控制基准"));
    button(f3, control::Command_20maout, QStringLiteral("输出"), at(158, 55, 60, 24), QStringLiteral("20mA输出查看"));
    button(f3, control::Command_rx9k_dacjz, QStringLiteral("DAC校准"), at(262, 28, 112, 44),
           QStringLiteral("4-20mA电流校准"));
}

void Rx40mWindow::buildRangeFrames()
{
    // Frame4, step 3, holds items 44 and 46 with their note labels and the inversion button
    // Command_dz.
    auto *f4 = frame(clientArea(), control::Frame4, QStringLiteral("变送量程设置     步骤(3)"), at(8, 256, 384, 88));
    caption(f4, control::item(44), QStringLiteral("变送零点:"), at(8, 24, 72, 22));
    itemBox(f4, 44, at(84, 24, 84, 22), QStringLiteral("4mA对应的量程值"));
    label(f4, QStringLiteral("Label_zero_note"), QStringLiteral("4mA对应值"), at(174, 24, 80, 22), false);
    caption(f4, control::item(46), QStringLiteral("变送满度:"), at(8, 56, 72, 22));
    itemBox(f4, 46, at(84, 56, 84, 22), QStringLiteral("4mA对应的量程值"));
    label(f4, QStringLiteral("Label_full_note"), QStringLiteral("20mA对应值"), at(174, 56, 80, 22), false);
    button(f4, control::Command_dz, QStringLiteral("输出倒置"), at(262, 34, 112, 32));

    // Frame2, step 4, holds items 51 and 53, the point-count list and Command1.
    auto *f2 = frame(clientArea(), control::Frame2, QStringLiteral("校准量程设置      步骤(4)"), at(8, 350, 384, 88));
    caption(f2, control::item(51), QStringLiteral("校准零点:"), at(8, 24, 72, 22));
    itemBox(f2, 51, at(84, 24, 84, 22), QStringLiteral("校准零位量程"));
    caption(f2, control::item(53), QStringLiteral("校准满度:"), at(8, 56, 72, 22));
    itemBox(f2, 53, at(84, 56, 84, 22), QStringLiteral("校准满度量程"));
    caption(f2, control::ComboBox_num, QStringLiteral("采集点数:"), at(180, 24, 72, 22));
    list(f2, control::ComboBox_num, at(256, 24, 52, 22));
    button(f2, control::Command1, QStringLiteral("均分校准点"), at(262, 54, 112, 28));
    // Item 5, the last byte of the setting words, exists only as a hidden box inside Frame2.
    itemBox(f2, 5, at(316, 24, 18, 20))->hide();

    // Frame5, step 5, holds items 60, 62, 48 and 38, each with its own tool tip.
    auto *f5 = frame(clientArea(), control::Frame5, QStringLiteral("附加功能设置      步骤(5)"), at(8, 444, 384, 90));
    caption(f5, control::item(60), QStringLiteral("增益系数:"), at(8, 24, 72, 22));
    itemBox(f5, 60, at(84, 24, 90, 22), QStringLiteral("校准值的增益系数,数据范围0-3.2767，出厂默认为1.0000"));
    caption(f5, control::item(62), QStringLiteral("偏移数值:"), at(186, 24, 72, 22));
    itemBox(f5, 62, at(262, 24, 90, 22), QStringLiteral("测量值整体偏移值，按照显示值设置"));
    caption(f5, control::item(48), QStringLiteral("清零数值:"), at(8, 56, 72, 22));
    itemBox(f5, 48, at(84, 56, 90, 22), QStringLiteral("零点清零值，按照显示值设置"));
    caption(f5, control::item(38), QStringLiteral("屏蔽数值:"), at(186, 56, 72, 22));
    itemBox(f5, 38, at(262, 56, 90, 22),
            QStringLiteral("小信号切除，按照显示值设置，例如设置为10，则4.010和3.990都显示为4.000"));
    // Kept by the board, not by any step: the coefficients and the limits.
    int x = 356;
    // Items 22, 26, 30 and 34, then 55, 57 and 59, are stacked as hidden 8 × 8 boxes at x 356.
    for (int address : {22, 26, 30, 34})
        itemBox(f5, address, at(x, 24, 8, 8))->hide();
    itemBox(f5, 55, at(x, 40, 8, 8), QStringLiteral("零点输出限幅值"))->hide();
    itemBox(f5, 57, at(x, 52, 8, 8), QStringLiteral("满度输出限幅值"))->hide();
    itemBox(f5, 59, at(x, 64, 8, 8), QStringLiteral("显示滤波系数，数值越大显示越稳定"))->hide();
}

void Rx40mWindow::buildAcquisitionFrame()
{
    auto *f8 = frame(clientArea(), control::Frame8, QStringLiteral("电流表(mA)"), at(402, 6, 390, 86));
    // The read-only Text_AMP box shows the ammeter text that zero clear reads back, and that read
    // all and apply settings set to dashes.
    QLineEdit *amp = meterText(f8, control::Text_AMP, at(10, 22, 262, 54));
    amp->setReadOnly(true);
    amp->setAlignment(Qt::AlignCenter);
    setPoints(amp, 24);
    button(f8, control::Command_clear, QStringLiteral("清零"), at(280, 26, 100, 46),
           QStringLiteral("必须在零点状态下清零操作"));

    button(clientArea(), control::Command_adc_en, QStringLiteral("采集使能"), at(402, 98, 120, 30),
           QStringLiteral("使能采集校准功能，此时读取ADC数据并计算校准系数下载到板卡。显示值实时更新。"));

    // Frame6, step 6, stays disabled after load.
    auto *f6 =
        frame(clientArea(), control::Frame6, QStringLiteral("采集非线性校准    步骤(6)"), at(402, 134, 390, 256));
    label(f6, QStringLiteral("Label_standard_row"), QStringLiteral("标准值:"), at(4, 26, 58, 22));
    label(f6, QStringLiteral("Label_collected_row"), QStringLiteral("采集值:"), at(4, 54, 58, 22));
    // One column per point up to maxPoints, 80 pixels apart from x 66, each with a standard box, a
    // collected box and a button named by control::collect(k).
    for (int k = 0; k < maxPoints; ++k) {
        const int x = 66 + 80 * k;
        itemBox(f6, address::standard[k], at(x, 26, 76, 22));
        itemBox(f6, address::collected[k], at(x, 54, 76, 22));
        button(f6, control::collect(k), QStringLiteral("采集%1").arg(k), at(x, 82, 76, 26));
    }
    caption(f6, control::Text_adc, QStringLiteral("ADC值:"), at(4, 120, 58, 22));
    meterText(f6, control::Text_adc, at(66, 120, 100, 22));
    auto *bar = new QProgressBar(f6);
    bar->setObjectName(control::ProgressBar2);
    bar->setGeometry(at(176, 120, 204, 22));
    bar->setToolTip(QStringLiteral("信号幅度占板卡信号范围的百分比"));
    // "%p%" makes the bar show its value as a percentage of its range.
    bar->setFormat(QStringLiteral("%p%"));
    QLabel *bfb = label(f6, control::BFB, QString(), at(66, 148, 176, 22), false);
    bfb->setToolTip(QStringLiteral("传感器信号的绝对电压值"));
    caption(f6, control::ComboBox_cj, QStringLiteral("采集滤波:"), at(244, 148, 72, 22));
    list(f6, control::ComboBox_cj, at(320, 148, 60, 22))
        ->setToolTip(
            QStringLiteral("采集数据不稳定时请将此值变大，数据就会稳定，此值不影响变送器的最终输出速率很数据精度"));
    caption(f6, control::Text1_disp, QStringLiteral("测量值:"), at(4, 192, 58, 22));
    // Text1_disp is the control that the fixed 4 mA and 20 mA outputs pass to driveDacCode.
    QLineEdit *display = meterText(f6, control::Text1_disp, at(66, 178, 200, 50));
    display->setAlignment(Qt::AlignCenter);
    setPoints(display, 20);
    button(f6, control::Command_YL, QStringLiteral("压力"), at(274, 178, 52, 50),
           QStringLiteral("正常压力采集模式，此模式下可以正常采集压力ADC值。"));
    button(f6, control::Command_QY, QStringLiteral("桥压"), at(330, 178, 52, 50),
           QStringLiteral("桥压测试模式，可以用来测试恒流电桥的共模电压和电压电压。状态栏有提示和判断。"));
}

void Rx40mWindow::buildCommandFrames()
{
    // Frame9, without a title, holds read all, write all, the adapter search and exit.
    auto *f9 = frame(clientArea(), control::Frame9, QString(), at(402, 396, 390, 138));
    button(f9, control::Command_rx9k_rd, QStringLiteral("读取板卡     全部数据"), at(10, 14, 180, 46));
    button(f9, control::Command_rx9k_wr, QStringLiteral("写入保存      (最后一步)"), at(200, 14, 180, 46));
    button(f9, control::Command_vx17, QStringLiteral("搜调试器"), at(10, 70, 120, 30));
    button(f9, control::Command_exit, QStringLiteral("退出"), at(140, 70, 100, 30));
    QLabel *maker = label(f9, control::Label_maker, QStringLiteral("Velmora科技  RX-500系列电路板校准"),
                          at(10, 108, 370, 22), false);
    // The "display" dynamic property set to "note" is something a style sheet can select on.
    maker->setProperty("display", QStringLiteral("note"));
}

void Rx40mWindow::wire()
{
    Rx40mOperations &ops = *operations_;
    // wireShared receives the operations, maxPoints and the five lists.
    wireShared(ops, maxPoints,
               {control::ComboBox_9k_vref, control::ComboBox_9K_PGA, control::ComboBox_odr, control::ComboBox_si,
                control::ComboBox_num});
    onClick(control::Command4, [&ops] { ops.transfer().Command4_Click(); });
    onClick(control::Command_YL, [&ops] { ops.acquisition().Command_YL_Click(); });
    onClick(control::Command_QY, [&ops] { ops.acquisition().Command_QY_Click(); });
    onClick(control::Command_clear, [&ops] { ops.output().Command_clear_Click(); });
    onClick(control::Command_dz, [&ops] { ops.output().Command_dz_Click(); });
    // Only the two DAC boxes are watched for double clicks; doubleClicked maps a name back to its
    // address.
    for (int address : {address::dacLow, address::dacHigh})
        watchDoubleClicks(control<QLineEdit>(control::item(address)));
    // Any change of the source or the reference list, by the operator or by
    // a read, shows the current the source gives.
    for (const QString &name : {control::ComboBox_si, control::ComboBox_9k_vref}) {
        // The window is the context of each connection, and ops is captured by reference to the
        // object operations_ owns.
        connect(control<QComboBox>(name), &QComboBox::currentIndexChanged, this,
                [&ops] { ops.output().refreshSourceToolTip(); });
    }
}

void Rx40mWindow::load()
{
    // The layout is recorded before the operations' load runs.
    recordLayout();
    operations_->load();
}

bool Rx40mWindow::acquisitionRunning() const
{
    // False while operations_ is null, as well as when acquisition is off.
    return operations_ && operations_->acquisition().isOn();
}

void Rx40mWindow::doubleClicked(const QString &name)
{
    // A name that matches neither DAC box is ignored.
    for (int address : {address::dacLow, address::dacHigh}) {
        if (name == control::item(address))
            operations_->output().itemDoubleClicked(address);
    }
}

} // namespace rx::rx40m::ui
