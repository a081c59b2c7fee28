/*
 * Keeps the window's per-item text boxes, addressed by board data address, and applies the
 * window's rules whenever one changes. These rules are a range warning, coupling the point-count
 * item to its list and enabling points, and moving items 1-4's lists to the entry the item's value
 * names. Lists and boxes stay in step both ways: set() and boxChanged() update lists from items,
 * and listChosen() writes a list's choice back through set().
 */
#include "rx40m/datatable.h"

#include "board/itemcodec.h"
#include "rx40m/rx40mcontrols.h"
#include "rx40m/rx40mtexts.h"
#include "view/operatorview.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace rx::rx40m {

namespace {

// The list coupled to each of items 1-4 by its position.
const std::map<int, QString> &positionLists()
{
    // Items 1-4 hold the index of the chosen entry in their list, in the order fillLists fills it.
    static const std::map<int, QString> lists{{address::vrefPosition, control::ComboBox_9k_vref},
                                              {address::pgaPosition, control::ComboBox_9K_PGA},
                                              {address::ratePosition, control::ComboBox_odr},
                                              {address::sourcePosition, control::ComboBox_si}};
    return lists;
}

bool isCoefficient(int address)
{
    // Coefficients are floats, so they are exempt from the 16-bit range warning.
    return std::ranges::find(address::coefficients, address) != address::coefficients.end();
}

} // namespace

QString DataTable::text(int address) const
{
    return view_.text(control::item(address));
}

double DataTable::number(int address) const
{
    return board::leadingNumber(text(address));
}

std::optional<double> DataTable::exactNumber(int address) const
{
    bool ok = false;
    // The whole trimmed text must parse. For example, "12abc" gives a number of 12 but no exact
    // number, and infinity or NaN also count as no number.
    const double v = text(address).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

void DataTable::set(int address, const QString &text)
{
    view_.setText(control::item(address), text);
    boxChanged(address);
}

void DataTable::boxChanged(int address)
{
    const double value = number(address);
    // Only a warning: the out-of-range text stays in the box.
    if (!isCoefficient(address) && (value > 32767 || value < -32768))
        view_.showMessage(text::outOfRange);

    if (address == address::pointCount) {
        view_.setText(control::ComboBox_num, text(address));
        if (value <= 1) {
            // A count of 1 or less becomes 2, set on the view directly so the rules do not run
            // again.
            view_.setText(control::item(address), QStringLiteral("2"));
            view_.setText(control::ComboBox_num, QStringLiteral("2"));
        }
        applyPointCount();
        return;
    }
    const auto list = positionLists().find(address);
    if (list != positionLists().end()) {
        // For example, 3.7 selects entry 3. An index outside the list leaves the list's choice
        // unchanged.
        const double position = std::floor(value);
        if (position >= 0 && position < view_.entryCount(list->second))
            view_.setValue(list->second, static_cast<int>(position));
    }
}

void DataTable::listChosen(const QString &list)
{
    // Goes through set, whose rules write the same text back to the list and re-enable the points.
    if (list == control::ComboBox_num) {
        set(address::pointCount, view_.text(control::ComboBox_num));
        return;
    }
    for (const auto &[address, name] : positionLists()) {
        if (name == list)
            set(address, QString::number(view_.value(list)));
    }
}

int DataTable::pointCount() const
{
    const auto rounded = board::roundToInt32(number(address::pointCount));
    // Rounded and clamped to 0..4. For example, "7" gives 4, and a text outside int32 gives 0.
    return std::clamp(rounded.value_or(0), 0, maxPoints);
}

void DataTable::applyPointCount()
{
    const int count = pointCount();
    for (int k = 0; k < maxPoints; ++k) {
        const bool used = k < count;
        // A point's standard and collected boxes and its collect button are enabled together.
        view_.setControlEnabled(control::item(address::standard[k]), used);
        view_.setControlEnabled(control::item(address::collected[k]), used);
        view_.setControlEnabled(control::collect(k), used);
    }
}

QString DataTable::itemName(int address)
{
    static const std::map<int, QString> captions{
        {0, QStringLiteral("产品类型")},  {1, QStringLiteral("压力VREF")},  {2, QStringLiteral("压力PGA")},
        {3, QStringLiteral("采集速率")},  {4, QStringLiteral("恒流源值")},  {5, QStringLiteral("采集点数")},
        {6, QStringLiteral("采集值0")},   {8, QStringLiteral("采集值1")},   {10, QStringLiteral("采集值2")},
        {12, QStringLiteral("采集值3")},  {14, QStringLiteral("标准值0")},  {16, QStringLiteral("标准值1")},
        {18, QStringLiteral("标准值2")},  {20, QStringLiteral("标准值3")},  {22, QStringLiteral("系数a0")},
        {26, QStringLiteral("系数a1")},   {30, QStringLiteral("系数a2")},   {34, QStringLiteral("系数a3")},
        {38, QStringLiteral("屏蔽数值")}, {40, QStringLiteral("DA_L")},     {42, QStringLiteral("DA_H")},
        {44, QStringLiteral("变送零点")}, {46, QStringLiteral("变送满度")}, {48, QStringLiteral("清零数值")},
        {51, QStringLiteral("校准零点")}, {53, QStringLiteral("校准满度")}, {60, QStringLiteral("增益系数")},
        {62, QStringLiteral("偏移数值")}};
    const auto it = captions.find(address);
    const QString caption = it != captions.end() ? it->second : QString();
    // An address with no caption still shows its number, for example "(77)".
    return QStringLiteral("%1(%2)").arg(caption).arg(address);
}

QStringList DataTable::itemsWithoutNumber(const std::vector<int> &addresses) const
{
    QStringList names;
    // Names keep the order of `addresses`.
    for (int a : addresses) {
        if (!exactNumber(a))
            names << itemName(a);
    }
    return names;
}

QStringList DataTable::vrefEntries()
{
    return {QStringLiteral("2.4"), QStringLiteral("2.6"), QStringLiteral("2.9"), QStringLiteral("3.3")};
}

QStringList DataTable::pgaEntries()
{
    QStringList entries;
    // Gains 1, 2, 4 and so on up to 256, nine entries in all. Item 2's index counts from 1 at
    // position 0.
    for (int gain = 1; gain <= 256; gain *= 2)
        entries << QString::number(gain);
    return entries;
}

QStringList DataTable::rateEntries()
{
    return {QStringLiteral("5Hz"),  QStringLiteral("10Hz"), QStringLiteral("20Hz"),  QStringLiteral("40Hz"),
            QStringLiteral("64Hz"), QStringLiteral("80Hz"), QStringLiteral("160Hz"), QStringLiteral("320Hz")};
}

QStringList DataTable::sourceEntries()
{
    QStringList entries;
    // 50 to 1100 in steps of 50, 22 entries, so item 4's index n means 50·(n+1).
    for (int current = 50; current <= 1100; current += 50)
        entries << QString::number(current);
    return entries;
}

QStringList DataTable::pointCountEntries()
{
    return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
}

QStringList DataTable::averagingEntries()
{
    QStringList entries;
    // Includes 0, which Acquisition treats as 1.
    for (int n = 0; n <= 8; ++n)
        entries << QString::number(n);
    return entries;
}

void DataTable::fillLists()
{
    view_.setEntries(control::ComboBox_9k_vref, vrefEntries());
    view_.setEntries(control::ComboBox_9K_PGA, pgaEntries());
    view_.setEntries(control::ComboBox_odr, rateEntries());
    view_.setEntries(control::ComboBox_si, sourceEntries());
    view_.setEntries(control::ComboBox_num, pointCountEntries());
    view_.setEntries(control::ComboBox_cj, averagingEntries());
    // The averaging count starts at 3 samples.
    view_.setText(control::ComboBox_cj, QStringLiteral("3"));
}

} // namespace rx::rx40m
