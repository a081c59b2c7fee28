/*
 * Keeps the RX-9K item table and the window's data boxes consistent. Each box is addressed by item
 * index, and several lists stand for items by position. Setting an item through set updates its
 * box, then boxChanged copies the value to its list, updates the point count and limit boxes, or
 * re-spreads the standards. Choosing from a list writes its position back through set. The lists
 * must be filled before items are set, because a position is applied only when it lies within the
 * list's entries.
 */
#include "rx9k/rx9ktable.h"

#include "board/itemcodec.h"
#include "rx9k/rx9kcontrols.h"
#include "view/operatorview.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace rx::rx9k {

namespace {

// The lists that stand for items by their position.
const std::map<int, QString> &positionLists()
{
    // Maps item index to list, where the list's selected position equals the item's value. For
    // example, item 2 holding 9 selects PGA entry 9, "48".
    static const std::map<int, QString> lists{
        {0, control::ComboBox_tpe},      {1, control::ComboBox_9k_vref},  {2, control::ComboBox_9K_PGA},
        {3, control::ComboBox_odr},      {6, control::ComboBox_dp},       {26, control::ComboBox_xfen},
        {31, control::ComboBox_outtype}, {32, control::ComboBox_bd_unit}, {33, control::ComboBox_us_unit}};
    return lists;
}

// The calibration and user unit lists share this list, so items 32 and 33 index the same 19
// entries.
QStringList units()
{
    return {QStringLiteral("Mpa"),   QStringLiteral("Kpa"),   QStringLiteral("Pa"),   QStringLiteral("bar"),
            QStringLiteral("mbar"),  QStringLiteral("PSI"),   QStringLiteral("mH2O"), QStringLiteral("mmH2O"),
            QStringLiteral("inH2O"), QStringLiteral("ftH2O"), QStringLiteral("mHg"),  QStringLiteral("mmHg"),
            QStringLiteral("inHg"),  QStringLiteral("Kgcm2"), QStringLiteral("atm"),  QStringLiteral("Torr"),
            QStringLiteral("m"),     QStringLiteral("cm"),    QStringLiteral("mm")};
}

} // namespace

const std::vector<ItemRow> &Rx9kTable::items()
{
    // The address advances by 1 after U8, 2 after U16 and 4 after UF items, except at 56, 73 to 82
    // and 106 to 109, where no item is listed. The live items 77 and 106 fall in those gaps. A
    // scale of 10000 means a shown gain of 1.2345 is held on the board as 12345.
    static const std::vector<ItemRow> table{
        {0, 0, "U8", "U8", 1, -1, "产品类型"},     {1, 1, "U8", "U8", 1, -1, "压力VREF"},
        {2, 2, "U8", "U8", 1, -1, "压力PGA"},      {3, 3, "U8", "U8", 1, -1, "采集速率"},
        {4, 4, "U16", "U16", 1, -1, "校准零点"},   {5, 6, "U16", "U16", 1, -1, "校准满度"},
        {6, 8, "U8", "U8", 1, -1, "显示小数点"},   {7, 9, "U16+", "U16", 1, -1, "DA_L"},
        {8, 11, "U16+", "U16", 1, -1, "DA_M"},     {9, 13, "U16+", "U16", 1, -1, "DA_H"},
        {10, 15, "U8", "U8", 1, -1, "校准点数"},   {11, 16, "UF", "UF", 1, -1, "标准值0"},
        {12, 20, "UF", "UF", 1, -1, "标准值1"},    {13, 24, "UF", "UF", 1, -1, "标准值2"},
        {14, 28, "UF", "UF", 1, -1, "标准值3"},    {15, 32, "UF", "UF", 1, -1, "标准值4"},
        {16, 36, "UF", "UF", 1, -1, "采集值0"},    {17, 40, "UF", "UF", 1, -1, "采集值1"},
        {18, 44, "UF", "UF", 1, -1, "采集值2"},    {19, 48, "UF", "UF", 1, -1, "采集值3"},
        {20, 52, "UF", "UF", 1, -1, "采集值4"},    {21, 57, "U16", "U16", 1, -1, "变送零点"},
        {22, 59, "U16", "U16", 1, -1, "变送满度"}, {23, 61, "U16", "U16", 10000, 4, "增益系数"},
        {24, 63, "U16", "U16", 1, -1, "偏移值"},   {25, 65, "U16", "U16", 1, -1, "清零值"},
        {26, 67, "U8", "U8", 1, -1, "限幅使能"},   {27, 68, "U16", "U16", 1000, 3, "低限幅"},
        {28, 70, "U16", "U16", 1000, 3, "高限幅"}, {29, 72, "U8", "U8", 1, -1, "统计滤波"},
        {30, 83, "UF", "UF", 1, 3, "屏蔽系数"},    {31, 87, "U8", "U8", 1, -1, "输出方式"},
        {32, 88, "U8", "U8", 1, -1, "标定单位"},   {33, 89, "U8", "U8", 1, -1, "用户单位"},
        {34, 90, "UF", "UF", 1, 0, "归一化零位"},  {35, 94, "UF", "UF", 1, 0, "归一化满度"},
        {36, 98, "UF", "UF", 1, 0, "零位采集值"},  {37, 102, "UF", "UF", 1, 0, "满度采集值"},
        {38, 110, "U16", "U16", 1, 0, "4mA微调"},  {39, 112, "U16", "U16", 1, 0, "20mA微调"},
    };
    return table;
}

const ItemRow &Rx9kTable::row(int index)
{
    // An index outside 0 to 39 throws std::out_of_range rather than returning a row.
    return items().at(static_cast<std::size_t>(index));
}

QString Rx9kTable::nameAtAddress(int address)
{
    // The first row at the address gives "caption(index)". An address with no row, such as 77,
    // comes back as the bare number "77".
    for (const ItemRow &s : items()) {
        if (s.address == address)
            return QStringLiteral("%1(%2)").arg(QString::fromUtf8(s.caption)).arg(s.index);
    }
    return QString::number(address);
}

QString Rx9kTable::text(int index) const
{
    return view_.text(control::item(index));
}

double Rx9kTable::number(int index) const
{
    // This is the lenient reading of a box; exactNumber is the strict one that write checks use.
    return board::leadingNumber(text(index));
}

std::optional<double> Rx9kTable::exactNumber(int index) const
{
    bool ok = false;
    // The whole trimmed text must parse, and infinities or NaN count as no number, so "12abc" and
    // an empty box both give nullopt.
    const double v = text(index).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

void Rx9kTable::set(int index, const QString &text)
{
    // Setting the box programmatically still runs the same rules as an operator's edit.
    view_.setText(control::item(index), text);
    boxChanged(index);
}

void Rx9kTable::boxChanged(int index)
{
    const auto list = positionLists().find(index);
    if (list != positionLists().end()) {
        // The value is floored, and a position outside the list's entries leaves the list as it
        // was, so 2.7 selects entry 2 and 99 changes nothing.
        const double position = std::floor(number(index));
        if (position >= 0 && position < view_.entryCount(list->second))
            view_.setValue(list->second, static_cast<int>(position));
    }
    if (index == item::pointCount) {
        // The point count is mirrored into ComboBox_num before the rows are enabled, so
        // spreadStandards reads the new count.
        view_.setText(control::ComboBox_num, text(index));
        applyPointCount();
    }
    // A change of either calibration end moves all five standard values.
    if (index == item::calibrationZero || index == item::calibrationFull)
        spreadStandards();
    if (index == item::limiting) {
        // A limiting value of 1 disables both limit boxes; any other value enables them.
        const bool limited = number(index) != 1;
        view_.setControlEnabled(control::item(item::lowLimit), limited);
        view_.setControlEnabled(control::item(item::highLimit), limited);
    }
}

void Rx9kTable::spreadStandards()
{
    // Example: count 5, zero 0 and full 100 give a step of 25 and standards 0, 25, 50, 75, 100. A
    // count of 1 gives five copies of zero.
    const double count = board::leadingNumber(view_.text(control::ComboBox_num));
    const auto zero = static_cast<float>(number(item::calibrationZero));
    const auto full = static_cast<float>(number(item::calibrationFull));
    // A count of 1 (or none) divides by zero: the step is 0 then.
    float step = count - 1 != 0 ? static_cast<float>((full - zero) / (count - 1)) : 0.0f;
    // An overflowing span, such as two huge values of opposite sign, yields a non-finite step,
    // which also falls back to 0.
    if (!std::isfinite(step))
        step = 0.0f;
    for (int k = 0; k < maxPoints; ++k) {
        const float standard = zero + static_cast<float>(k) * step;
        // All five boxes are written whatever the count, at float precision. Writing through the
        // view rather than set avoids running boxChanged on them.
        view_.setText(control::item(item::firstStandard + k), QString::number(standard, 'g', 7));
    }
}

void Rx9kTable::listChosen(const QString &list)
{
    // ComboBox_num's text becomes the point count, whose boxChanged copies it back and applies it.
    if (list == control::ComboBox_num) {
        set(item::pointCount, view_.text(control::ComboBox_num));
        return;
    }
    for (const auto &[index, name] : positionLists()) {
        // Any other list's position becomes its item's value; a list not in the map changes
        // nothing.
        if (name == list)
            set(index, QString::number(view_.value(list)));
    }
}

void Rx9kTable::applyPointCount()
{
    // The count is rounded, read as 0 when the box holds no number, and clamped to 0 to 5. For
    // example, "3" enables rows 0 to 2 and disables rows 3 and 4.
    const int count = std::clamp(board::roundToInt32(number(item::pointCount)).value_or(0), 0, maxPoints);
    for (int k = 0; k < maxPoints; ++k) {
        const bool used = k < count;
        view_.setControlEnabled(control::item(item::firstStandard + k), used);
        view_.setControlEnabled(control::item(item::firstCollected + k), used);
        // The collect button of each row follows its standard and collected boxes.
        view_.setControlEnabled(control::collect(k), used);
    }
}

int Rx9kTable::sourcePosition() const
{
    // A negative list value is read as position 0.
    return std::max(0, view_.value(control::ComboBox_si));
}

void Rx9kTable::setSourcePosition(int position)
{
    view_.setValue(control::ComboBox_si, position);
}

QStringList Rx9kTable::itemsWithoutNumber(const std::vector<int> &indexes) const
{
    QStringList names;
    for (int i : indexes) {
        // The strict reading decides, so a box with trailing text is listed as "caption(index)".
        if (!exactNumber(i))
            names << QStringLiteral("%1(%2)").arg(QString::fromUtf8(row(i).caption)).arg(i);
    }
    return names;
}

void Rx9kTable::choose(const QString &list, int position)
{
    // The position is applied to the list first, so listChosen writes it into the item box.
    view_.setValue(list, position);
    listChosen(list);
}

void Rx9kTable::Command2_Click()
{
    // The pressure preset is type 0, vref 0, PGA 9 ("48"), rate 5 ("75Hz") and current source 15
    // ("750uA").
    choose(control::ComboBox_tpe, 0);
    choose(control::ComboBox_9k_vref, 0);
    choose(control::ComboBox_9K_PGA, 9);
    choose(control::ComboBox_odr, 5);
    // The current source is not an item in the position map, so it is set on the list alone and no
    // item box changes.
    setSourcePosition(15);
}

void Rx9kTable::Command3_Click()
{
    // The temperature preset is type 1, vref 0, PGA 5 ("12"), rate 8 and the first current-source
    // entry.
    choose(control::ComboBox_tpe, 1);
    choose(control::ComboBox_9k_vref, 0);
    choose(control::ComboBox_9K_PGA, 5);
    choose(control::ComboBox_odr, 8);
    setSourcePosition(0);
}

void Rx9kTable::fillLists()
{
    view_.setEntries(control::ComboBox_tpe, {QStringLiteral("压力"), QStringLiteral("温度")});
    view_.setEntries(control::ComboBox_9k_vref, {QStringLiteral("4.0V"), QStringLiteral("2.5V")});
    view_.setEntries(control::ComboBox_dp,
                     {QStringLiteral("0"), QStringLiteral("0.0"), QStringLiteral("0.00"), QStringLiteral("0.000")});
    view_.setEntries(control::ComboBox_num, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                             QStringLiteral("4"), QStringLiteral("5")});
    view_.setEntries(control::ComboBox_odr,
                     {QStringLiteral("2.4kHz"), QStringLiteral("1.2kHz"), QStringLiteral("600Hz"),
                      QStringLiteral("300Hz"), QStringLiteral("150Hz"), QStringLiteral("75Hz"),
                      QStringLiteral("37.5Hz"), QStringLiteral("18.75Hz"), QStringLiteral("10Hz(60Hz陷波器)"),
                      QStringLiteral("10Hz(50/60Hz陷波器)"), QStringLiteral("5Hz(60Hz陷波器)"),
                      QStringLiteral("5Hz(50Hz陷波器)"), QStringLiteral("2.5Hz(60Hz陷波器)"),
                      QStringLiteral("2.5Hz(50Hz陷波器)"), QStringLiteral("禁用"), QStringLiteral("禁用")});
    view_.setEntries(control::ComboBox_9K_PGA,
                     {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6"),
                      QStringLiteral("8"), QStringLiteral("12"), QStringLiteral("16"), QStringLiteral("24"),
                      QStringLiteral("32"), QStringLiteral("48"), QStringLiteral("64"), QStringLiteral("96"),
                      QStringLiteral("128"), QStringLiteral("192"), QStringLiteral("256"),
                      QStringLiteral("1禁用BUFFER")});
    view_.setEntries(control::ComboBox_outtype, {QStringLiteral("线性"), QStringLiteral("开方")});
    view_.setEntries(control::ComboBox_bd_unit, units());
    view_.setEntries(control::ComboBox_us_unit, units());
    QStringList sources{QStringLiteral("开路")};
    // Each label is 50 × k in three zero-padded digits, giving "050uA" for k = 1 up to "750uA" for
    // k = 15.
    for (int k = 1; k <= 15; ++k)
        sources << QStringLiteral("%1uA").arg(50 * k, 3, 10, QLatin1Char('0'));
    view_.setEntries(control::ComboBox_si, sources);
    view_.setEntries(control::ComboBox_xfen, {QStringLiteral("开"), QStringLiteral("关")});
}

} // namespace rx::rx9k
