/*
 * Builds tab 2 of the main window from the register map and keeps its lists in step. build lays
 * out a group box per register frame with one row per bit field, then adds the clamp read-outs,
 * the download button and the DAC test frame. fillLists loads each list's entries and start
 * selection. wireMirroring links list pairs so that a choice in one list picks the matching entry
 * in its partner. Controls are later found by object name through the window, so the names given
 * here are the ones other code looks them up by.
 */
#include "chip/ui/optionpage.h"

#include "chip/clamplevels.h"
#include "chip/mirroring.h"
#include "chip/optionlists.h"
#include "chip/registermap.h"
#include "shell/controls.h"
#include "shell/designgrid.h"
#include "shell/frmtest.h"
#include "workflow/optionpage.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace rx::chip::ui {

using namespace shell::controls;

namespace {

QString qname(std::string_view s)
{
    // Map captions are UTF-8, so they are decoded as UTF-8 rather than Latin-1.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString frameCaption(int address)
{
    for (const RegisterFrame &f : registerFrames())
        if (f.address == address)
            return qname(f.caption);
    // Gives an empty caption when the map has no frame for the address.
    return {};
}

// Lists whose entries do not say what they are get the field's name.
QString shortLabel(std::string_view control)
{
    // Consulted only for list fields whose map caption is empty; other uncaptioned lists get no
    // label.
    static const std::pair<std::string_view, const char *> names[] = {
        {"Combo_IEXC1", "IEXC1:"}, {"Combo_IEXC2", "IEXC2:"}, {"Combo_GAIN_T", "GAIN_T:"}, {"Combo_ODR_T", "ODR_T:"}};
    for (const auto &[name, text] : names)
        if (name == control)
            return QString::fromLatin1(text);
    return {};
}

// One register frame: its fields one per row, in the map's order.
class FrameFiller {
public:
    FrameFiller(QGroupBox *frame, int width) : frame_(frame), width_(width) {}

    void add(const BitField &field)
    {
        const QString name = qname(field.control);
        // Rows are 32 pixels apart from y = 26, so the first row sits at 26 and the third at 90.
        const int y = 26 + row_++ * 32;
        if (field.kind == ControlKind::CheckBox) {
            check(frame_, name, qname(field.caption), QRect(12, y, width_ - 24, 28));
            return;
        }
        QString caption = field.caption.empty() ? shortLabel(field.control) : qname(field.caption);
        // A list with no caption takes the full row. A captioned one gets an 84-pixel label at x 8
        // and the list from x 96, which is 222 pixels wide in a 330-pixel frame.
        if (caption.isEmpty()) {
            list(frame_, name, QRect(12, y, width_ - 24, 28));
            return;
        }
        label(frame_, QStringLiteral("Label_") + name, caption, QRect(8, y, 84, 28));
        list(frame_, name, QRect(96, y, width_ - 108, 28));
    }

private:
    QGroupBox *frame_;
    int width_;
    int row_ = 0;
};

} // namespace

OptionPage::OptionPage(shell::frmTest &window) : QObject(&window), window_(window)
{
    build(window.page(2));
    wireMirroring();
}

void OptionPage::build(QWidget *page)
{
    const QRect area = shell::design::optionPageArea;
    const int w = 330, gap = 8;
    // Four 330-pixel columns sit 8 pixels apart. The last column takes the width left to the
    // area's right edge, and right() is one short of left + width, hence the + 1.
    const int colA = area.left(), colB = colA + w + gap, colC = colB + w + gap, colD = colC + w + gap;
    const int wD = area.right() + 1 - colD;

    struct Place {
        int address;
        QRect rect;
    };
    const Place frames[] = {
        {reg::SysConfig1, QRect(colA, area.top(), w, 262)}, {reg::PchConfig2, QRect(colA, area.top() + 270, w, 166)},
        {reg::SysConfig2, QRect(colB, area.top(), w, 230)}, {reg::TchConfig, QRect(colB, area.top() + 238, w, 166)},
        {reg::CurrentExc, QRect(colC, area.top(), w, 100)}, {reg::PchConfig1, QRect(colC, area.top() + 108, w, 132)},
        {reg::Status, QRect(colD, area.top(), wD, 262)},
    };
    for (const Place &p : frames) {
        // Example: 0xA1 gives Frame_reg_A1 and 0x02 gives Frame_reg_2, since number() adds no
        // leading zero.
        const QString frameName = QStringLiteral("Frame_reg_") + QString::number(p.address, 16).toUpper();
        auto *box = frame(page, frameName, frameCaption(p.address), p.rect);
        FrameFiller filler(box, p.rect.width());
        // Only fields whose address equals the frame's register are placed, so the UnpackOnly
        // fields at 0x62 and 0xD7 never land here. The 0xD7 field is added by hand below, and the
        // 0x62 list is built in the DAC frame.
        for (const BitField &f : optionPageFields())
            if (f.address == p.address)
                filler.add(f);
        // The digital gain shares the pressure channel's frame.
        if (p.address == reg::PchConfig1)
            filler.add(*findField("Combo_GIG_GAIN"));
        // STATUS is read only: the operator cannot tick it.
        if (p.address == reg::Status)
            box->setEnabled(false);
    }

    auto *clamp =
        frame(page, QStringLiteral("Frame_clamp"), frameCaption(reg::ClampHigh), QRect(colC, area.top() + 248, w, 100));
    label(clamp, QStringLiteral("Label_Text_clamp_h"), QStringLiteral("高箝位:"), QRect(8, 26, 84, 28));
    text(clamp, QStringLiteral("Text_clamp_h"), QRect(96, 26, w - 108, 28))->setReadOnly(true);
    label(clamp, QStringLiteral("Label_Text_clamp_l"), QStringLiteral("低箝位:"), QRect(8, 58, 84, 28));
    text(clamp, QStringLiteral("Text_clamp_l"), QRect(96, 58, w - 108, 28))->setReadOnly(true);

    button(page, QStringLiteral("Command_gengxin_ram"), QStringLiteral("更新内存、下载数据"),
           QRect(colC, area.top() + 360, w, 34));

    auto *dac = frame(page, QStringLiteral("Frame_dac_test"), QStringLiteral("DAC测试"),
                      QRect(colD, area.top() + 270, wD, 234));
    label(dac, QStringLiteral("Label_Text_dac"), QStringLiteral("DAC值:"), QRect(8, 26, 84, 28));
    text(dac, QStringLiteral("Text_dac"), QRect(96, 26, wD - 108, 28), QStringLiteral("32768"));
    label(dac, QStringLiteral("Label_Combo_quit_owi_cnt"), QStringLiteral("临时时间:"), QRect(8, 60, 84, 28));
    list(dac, QStringLiteral("Combo_quit_owi_cnt"), QRect(96, 60, wD - 108, 28));
    auto *amp = meterText(dac, QStringLiteral("Text_dac_amp"), QRect(12, 96, wD - 24, 76));
    amp->setReadOnly(true);
    amp->setAlignment(Qt::AlignCenter);
    QFont big = amp->font();
    big.setPointSizeF(26);
    amp->setFont(big);
    button(dac, QStringLiteral("Command_dac__wr"), QStringLiteral("DAC输出"), QRect(12, 184, (wD - 36) / 2, 34));
    button(dac, QStringLiteral("Command_DAC_WRITE"), QStringLiteral("通信测试"),
           QRect(24 + (wD - 36) / 2, 184, (wD - 36) / 2, 34));

    // The large read-out repeats the ammeter of tab 1.
    if (auto *ammeter = window_.control<QLineEdit>(QStringLiteral("Text_AMP")))
        connect(ammeter, &QLineEdit::textChanged, amp, &QLineEdit::setText);
}

void OptionPage::fillLists()
{
    for (const QString &name : optionListNames()) {
        auto *box = window_.control<QComboBox>(name);
        if (!box)
            continue;
        const std::string key = name.toStdString();
        // Blocking signals stops clear, addItems and setCurrentIndex from firing
        // currentIndexChanged, so the mirroring links copy no half-filled selection into partner
        // lists. The blocker lifts at the end of each pass.
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(optionEntries(key));
        box->setCurrentIndex(initialSelection(key));
    }
}

void OptionPage::wireMirroring()
{
    for (const MirrorPair &pair : mirrorPairs()) {
        auto *option = window_.control<QComboBox>(qname(pair.optionControl));
        auto *step = window_.control<QComboBox>(qname(pair.stepControl));
        if (!option || !step)
            continue;
        auto copy = [](QComboBox *to) {
            // mirroredIndex maps the source index against the target's entry count; when it yields
            // nothing, the target keeps its selection.
            return [to](int index) {
                if (const auto fit = mirroredIndex(index, to->count()))
                    to->setCurrentIndex(*fit);
            };
        };
        // The target list is the context object, so the connection ends when that list is
        // destroyed.
        connect(option, &QComboBox::currentIndexChanged, step, copy(step));
        if (pair.direction == MirrorDirection::BothWays)
            connect(step, &QComboBox::currentIndexChanged, option, copy(option));
    }
}

void OptionPage::Command_ram_xuxiang_Click()
{
    // Fills the controls from ram_image; unpack is given no link to the chip.
    workflow::optionpage::unpack(window_.view(), window_.state().ram_image);
}

} // namespace rx::chip::ui
