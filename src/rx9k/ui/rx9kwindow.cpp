/*
 * Builds the RX-9K board window on the board window shell. Four build steps place frames,
 * captions, lists, buttons and item boxes at designed coordinates. Then finishBuilding completes
 * the shared parts, an Rx9kOperations is made from the session and wire() connects the controls to
 * it. Each item box is named through control::item(index), so the operations can reach any item by
 * its index; boxes for items without an on-screen place are built hidden. load() records the
 * layout, centres the window and then hands over to the operations' own load.
 */
#include "rx9k/ui/rx9kwindow.h"

#include "common/programprofile.h"
#include "rx9k/rx9kcontrols.h"
#include "rx9k/rx9ktexts.h"
#include "shell/controls.h"
#include "shell/frmtest.h"
#include "shell/guardedtimer.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace rx::rx9k::ui {

using namespace shell::controls;

namespace {

// Unit labels are left-aligned, while caption() keeps label's default right alignment.
QLabel *unit(QWidget *parent, const QString &name, const QString &text, QRect place)
{
    return label(parent, name, text, place, false);
}

} // namespace

// Every control is built before finishBuilding, the operations and wire() run, since these work on
// the controls already placed.
Rx9kWindow::Rx9kWindow(shell::frmTest &main, QWidget *parent)
    : BoardWindowShell(main, QStringLiteral("RX9K"), text::windowCaption, designSize, parent)
{
    buildLeftColumn();
    buildUserFrame();
    buildAcquisitionFrame();
    buildRightColumn();
    // section(u'/', -1) keeps the text after the caption's last slash; a caption without a slash
    // is passed whole.
    finishBuilding(at(8, 620, 984, 14), QStringLiteral("RX-9K"), text::windowCaption.section(u'/', -1),
                   Rx9kAcquisition::sampleIntervalMs);
    // The session looks names up with Rx9kTable::nameAtAddress, the same lookup the transfer uses
    // to label address 0.
    operations_ = std::make_unique<Rx9kOperations>(session(&Rx9kTable::nameAtAddress, 0));
    wire();
}

Rx9kWindow::~Rx9kWindow() = default;

// The tooltip is set only when one is given.
QLineEdit *Rx9kWindow::itemBox(QWidget *parent, int index, QRect place, const QString &toolTip)
{
    QLineEdit *box = meterText(parent, control::item(index), place);
    if (!toolTip.isEmpty())
        box->setToolTip(toolTip);
    return box;
}

void Rx9kWindow::buildLeftColumn()
{
    QWidget *area = clientArea();
    auto *f1 = frame(area, control::Frame1, QStringLiteral("硬件设置  步骤(1)"), at(8, 6, 392, 154));
    caption(f1, control::ComboBox_tpe, QStringLiteral("产品类型:"), at(6, 22, 72, 22));
    list(f1, control::ComboBox_tpe, at(82, 22, 90, 22));
    caption(f1, control::ComboBox_9k_vref, QStringLiteral("压力VREF:"), at(184, 22, 72, 22));
    list(f1, control::ComboBox_9k_vref, at(260, 22, 90, 22));
    caption(f1, control::ComboBox_9K_PGA, QStringLiteral("压力PGA:"), at(6, 52, 72, 22));
    list(f1, control::ComboBox_9K_PGA, at(82, 52, 90, 22));
    caption(f1, control::ComboBox_si, QStringLiteral("恒流源值:"), at(184, 52, 72, 22));
    list(f1, control::ComboBox_si, at(260, 52, 90, 22));
    caption(f1, control::ComboBox_odr, QStringLiteral("采集速率:"), at(6, 82, 72, 22));
    list(f1, control::ComboBox_odr, at(82, 82, 170, 22));
    button(f1, control::Command2, QStringLiteral("压力板卡"), at(82, 116, 120, 28));
    button(f1, control::Command3, QStringLiteral("温度板卡"), at(230, 116, 120, 28));
    // Items 0 to 3 get 14 by 14 boxes at x 8, 24, 40 and 56, so they can be reached by index like
    // the other items, but they stay hidden.
    for (int index = 0; index <= 3; ++index)
        itemBox(f1, index, at(8 + 16 * index, 120, 14, 14))->hide();

    auto *f3 =
        frame(area, control::Frame3, QStringLiteral("DAC电流基准校准  步骤(3) 默认4-20mA"), at(8, 166, 392, 118));
    caption(f3, control::item(7), QStringLiteral("DA_L:"), at(6, 22, 56, 22));
    itemBox(f3, 7, at(66, 22, 90, 22), QStringLiteral("4mA基准"));
    button(f3, control::Command_4maout, QStringLiteral("输出"), at(162, 21, 60, 24));
    caption(f3, control::item(8), QStringLiteral("DA_M:"), at(6, 52, 56, 22));
    itemBox(f3, 8, at(66, 52, 90, 22), QStringLiteral("12mA基准"));
    caption(f3, control::item(9), QStringLiteral("DA_H:"), at(6, 82, 56, 22));
    itemBox(f3, 9, at(66, 82, 90, 22), QStringLiteral("20mA基准"));
    button(f3, control::Command_20maout, QStringLiteral("输出"), at(162, 81, 60, 24));
    // The DAC calibration button spans the height of the DA_L and DA_M rows.
    button(f3, control::Command_rx9k_dacjz, QStringLiteral("DAC校准"), at(250, 36, 120, 46));

    auto *f4 = frame(area, control::Frame4, QStringLiteral("输出设置  步骤3)"), at(8, 290, 392, 84));
    caption(f4, control::item(21), QStringLiteral("变送零点:"), at(6, 22, 72, 22));
    itemBox(f4, 21, at(82, 22, 90, 22), QStringLiteral("4mA对应的显示值"));
    unit(f4, QStringLiteral("Label_zero_note"), QStringLiteral("4mA对应值"), at(178, 22, 90, 22));
    caption(f4, control::item(22), QStringLiteral("变送满度:"), at(6, 52, 72, 22));
    itemBox(f4, 22, at(82, 52, 90, 22), QStringLiteral("20mA对应的显示值"));
    unit(f4, QStringLiteral("Label_full_note"), QStringLiteral("20mA对应值"), at(178, 52, 90, 22));

    auto *f2 = frame(area, control::Frame2, QStringLiteral("显示/校准量程设置  步骤(4)"), at(8, 380, 392, 84));
    caption(f2, control::item(4), QStringLiteral("校准零点:"), at(6, 22, 72, 22));
    itemBox(f2, 4, at(82, 22, 90, 22), QStringLiteral("零点显示值"));
    caption(f2, control::item(5), QStringLiteral("校准满度:"), at(6, 52, 72, 22));
    itemBox(f2, 5, at(82, 52, 90, 22), QStringLiteral("满度显示值"));
    caption(f2, control::ComboBox_dp, QStringLiteral("显示小数点:"), at(180, 22, 86, 22));
    list(f2, control::ComboBox_dp, at(270, 22, 80, 22))->setToolTip(QStringLiteral("显示小数点位置选择"));
    // Item 6 gets a hidden box to the right of the decimal point list.
    itemBox(f2, 6, at(360, 26, 14, 14))->hide();
}

void Rx9kWindow::buildUserFrame()
{
    auto *f5 = frame(clientArea(), control::Frame5, QStringLiteral("用户设置  步骤(5)"), at(408, 6, 300, 458));
    // Each row gives an item's caption, unit and tooltip as UTF-8 text; an empty unit means no
    // unit label.
    struct Row {
        int index;
        const char *caption;
        const char *unit;
        const char *tip;
    };
    const Row rows[] = {
        {23, "增益系数:", "", "校准值的增益系数,数据范围0-3.2767"},
        {24, "偏移值:", "", "测量值整体偏移值"},
        {25, "清零值:", "", "零点清零值"},
        {27, "低限幅:", "mA", "零点输出限幅值"},
        {28, "高限幅:", "mA", "满度输出限幅值"},
        {29, "统计滤波:", "",
         "显示的滤波系数，0-100，此滤波为统计滤波，设置多少次即为连续变化统计次数到了数值更新，数据更稳定。"},
        {30, "屏蔽系数:", "%", "小信号切除系数"},
        {38, "4mA微调:", "", "零位DAC微调数据，-1999~9999"},
        {39, "20mA微调:", "", "满度DAC微调数据，-1999~9999"},
    };
    // The rows start at y 24 and step 32 each. Example: item 23 sits at 24, item 24 at 56 and item
    // 25 at 88; the limit list takes 120, which moves item 27 to 152.
    int y = 24;
    for (const Row &r : rows) {
        // The limit-enable list gets its own 32-pixel row just above the low limit, item 27.
        if (r.index == 27) {
            caption(f5, control::ComboBox_xfen, QStringLiteral("限幅使能:"), at(6, y, 80, 22));
            list(f5, control::ComboBox_xfen, at(90, y, 110, 22))->setToolTip(QStringLiteral("输出限幅开关"));
            y += 32;
        }
        caption(f5, control::item(r.index), QString::fromUtf8(r.caption), at(6, y, 80, 22));
        itemBox(f5, r.index, at(90, y, 110, 22), QString::fromUtf8(r.tip));
        // Unit labels are named Label_unit_ plus the item index, for example Label_unit_27.
        if (*r.unit)
            unit(f5, QStringLiteral("Label_unit_%1").arg(r.index), QString::fromUtf8(r.unit), at(206, y, 30, 22));
        y += 32;
    }
    // The output characteristic and the user unit are kept but not offered.
    caption(f5, control::ComboBox_outtype, QStringLiteral("输出方式:"), at(6, y, 80, 22))->hide();
    list(f5, control::ComboBox_outtype, at(90, y, 110, 22))->hide();
    caption(f5, control::ComboBox_us_unit, QStringLiteral("用户单位:"), at(6, y + 30, 80, 22))->hide();
    list(f5, control::ComboBox_us_unit, at(90, y + 30, 110, 22))->hide();
    // The hidden boxes go to x 250 at y 24 + 16 * (index % 5): 40 for items 26 and 31, and 72 for
    // item 33.
    for (int index : {26, 31, 33})
        itemBox(f5, index, at(250, 24 + 16 * (index % 5), 14, 14))->hide();
}

void Rx9kWindow::buildAcquisitionFrame()
{
    auto *f6 = frame(clientArea(), control::Frame6, QStringLiteral("采集校准  步骤(6)"), at(8, 470, 984, 146));
    label(f6, QStringLiteral("Label_standard_row"), QStringLiteral("标准值:"), at(4, 22, 58, 22));
    label(f6, QStringLiteral("Label_collected_row"), QStringLiteral("采集值:"), at(4, 50, 58, 22));
    // Column k starts at x 66 + 84 * k, for example 66 and then 150. Each column holds the
    // standard box, the collected box below it and its collect button.
    for (int k = 0; k < maxPoints; ++k) {
        const int x = 66 + 84 * k;
        itemBox(f6, item::firstStandard + k, at(x, 22, 80, 22));
        itemBox(f6, item::firstCollected + k, at(x, 50, 80, 22));
        button(f6, control::collect(k), QStringLiteral("采集"), at(x, 78, 80, 26));
    }
    caption(f6, control::ComboBox_num, QStringLiteral("校准点数:"), at(66, 112, 72, 22));
    list(f6, control::ComboBox_num, at(142, 112, 60, 22));
    caption(f6, control::ComboBox_bd_unit, QStringLiteral("标定单位:"), at(220, 112, 72, 22))->hide();
    list(f6, control::ComboBox_bd_unit, at(296, 112, 90, 22))->hide();
    // Item 10 goes to x 400 + 16 * 1 = 416 and item 32 to x 400 + 16 * 2 = 432, both hidden.
    for (int index : {10, 32})
        itemBox(f6, index, at(400 + 16 * (index % 3), 116, 14, 14))->hide();

    // Frame9 is a child of Frame6, so its place and its controls' places are measured from Frame6.
    auto *f9 = frame(f6, control::Frame9, QStringLiteral("归一化校准"), at(500, 14, 476, 124));
    caption(f9, control::item(34), QStringLiteral("归一化零位:"), at(4, 24, 86, 22));
    itemBox(f9, 34, at(94, 24, 100, 22));
    caption(f9, control::item(36), QStringLiteral("零位采集值:"), at(200, 24, 86, 22));
    itemBox(f9, 36, at(290, 24, 100, 22));
    button(f9, control::Command4, QStringLiteral("采集"), at(398, 22, 70, 26));
    caption(f9, control::item(35), QStringLiteral("归一化满度:"), at(4, 62, 86, 22));
    itemBox(f9, 35, at(94, 62, 100, 22));
    caption(f9, control::item(37), QStringLiteral("满度采集值:"), at(200, 62, 86, 22));
    itemBox(f9, 37, at(290, 62, 100, 22));
    button(f9, control::Command5, QStringLiteral("采集"), at(398, 60, 70, 26));
}

void Rx9kWindow::buildRightColumn()
{
    QWidget *area = clientArea();
    auto *f8 = frame(area, control::Frame8, QStringLiteral("电流表(mA)"), at(716, 6, 276, 86));
    // The ammeter read-out is read-only, centred and 24 points. Read-all and write-all put dashes
    // in it while they run.
    QLineEdit *amp = meterText(f8, control::Text_AMP, at(10, 22, 256, 54));
    amp->setReadOnly(true);
    amp->setAlignment(Qt::AlignCenter);
    setPoints(amp, 24);

    auto *f7 = frame(area, control::Frame7, QStringLiteral("板卡输出信息"), at(716, 98, 276, 150));
    caption(f7, control::Text_adc, QStringLiteral("ADC值:"), at(4, 24, 60, 22));
    meterText(f7, control::Text_adc, at(68, 24, 120, 22));
    // The progress bar gets its object name here, and its maximum starts at 100. The transfers set
    // their own maximum when they run.
    auto *bar = new QProgressBar(f7);
    bar->setObjectName(control::ProgressBar2);
    bar->setGeometry(at(68, 54, 198, 20));
    bar->setMaximum(100);
    // This empty left-aligned label is named BFB.
    label(f7, control::BFB, QString(), at(68, 80, 198, 22), false);
    caption(f7, control::Text1_gyh, QStringLiteral("归一化:"), at(4, 110, 60, 30));
    QLineEdit *normalised = meterText(f7, control::Text1_gyh, at(68, 106, 198, 36));
    normalised->setAlignment(Qt::AlignCenter);
    setPoints(normalised, 16);

    button(area, control::Command_adc_en, QStringLiteral("采集使能"), at(716, 256, 132, 34));
    button(area, control::Command1, QStringLiteral("均分校准点"), at(860, 256, 132, 34));
    button(area, control::Command_rx9k_rd, QStringLiteral("读取更新"), at(716, 300, 132, 46));
    button(area, control::Command_rx9k_wr, QStringLiteral("写入保存"), at(860, 300, 132, 46));
    button(area, control::Command_vx17, QStringLiteral("搜调试器"), at(716, 356, 132, 32));
    button(area, control::Command_exit, QStringLiteral("退出"), at(860, 356, 132, 32));
    QLabel *maker = label(area, control::Label_maker, QStringLiteral("Velmora科技  RX-500系列电路板校准"),
                          at(716, 400, 276, 22), false);
    // The display property "note" is a styling hook, in the same way meterText marks read-outs as
    // "meter".
    maker->setProperty("display", QStringLiteral("note"));
}

void Rx9kWindow::wire()
{
    Rx9kOperations &ops = *operations_;
    // The shared wiring gets every list of this window and the number of calibration points.
    wireShared(ops, maxPoints,
               {control::ComboBox_tpe, control::ComboBox_9k_vref, control::ComboBox_9K_PGA, control::ComboBox_odr,
                control::ComboBox_dp, control::ComboBox_xfen, control::ComboBox_outtype, control::ComboBox_bd_unit,
                control::ComboBox_us_unit, control::ComboBox_num});
    // The lambdas hold ops by reference. The window owns it through operations_ for as long as the
    // connections can fire.
    onClick(control::Command2, [&ops] { ops.table().Command2_Click(); });
    onClick(control::Command3, [&ops] { ops.table().Command3_Click(); });
    onClick(control::Command4, [&ops] { ops.acquisition().Command4_Click(); });
    onClick(control::Command5, [&ops] { ops.acquisition().Command5_Click(); });
}

void Rx9kWindow::load()
{
    recordLayout();
    // The window is centred only when a primary screen is available.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect centred(QPoint(), size());
        centred.moveCenter(screen->availableGeometry().center());
        move(centred.topLeft());
    }
    // The operations load after the layout is recorded and the window is placed.
    operations_->load();
}

bool Rx9kWindow::acquisitionRunning() const
{
    // operations_ is set only after finishBuilding, so until then this reports that no acquisition
    // is running.
    return operations_ && operations_->acquisition().isOn();
}

} // namespace rx::rx9k::ui
