/*
 * Builds every drop-down list once, keyed by control name, and answers lookups by name. Originals
 * and their step copies share the same lists, or lists of the same length, so a mirrored index
 * points at the matching entry. Lists are padded with repeats or placeholders so that list index k
 * equals field value k.
 */
#include "chip/optionlists.h"

#include "chip/clamplevels.h"
#include "chip/registermap.h"

#include <QHash>

namespace rx::chip {

namespace {

QStringList rateEntries()
{
    // There are sixteen entries, two of them "禁用", so every value of the rate field has an entry.
    return {QStringLiteral("2.4kHz"),
            QStringLiteral("1.2kHz"),
            QStringLiteral("600Hz"),
            QStringLiteral("300Hz"),
            QStringLiteral("150Hz"),
            QStringLiteral("75Hz"),
            QStringLiteral("37.5Hz"),
            QStringLiteral("18.75Hz"),
            QStringLiteral("10Hz(60Hz陷波器)"),
            QStringLiteral("10Hz(50/60Hz陷波器)"),
            QStringLiteral("5Hz(60Hz陷波器)"),
            QStringLiteral("5Hz(50Hz陷波器)"),
            QStringLiteral("2.5Hz(60Hz陷波器)"),
            QStringLiteral("2.5Hz(50Hz陷波器)"),
            QStringLiteral("禁用"),
            QStringLiteral("禁用")};
}

QStringList pressureGainEntries()
{
    return {QStringLiteral("1"),   QStringLiteral("2"),   QStringLiteral("4"),   QStringLiteral("6"),
            QStringLiteral("8"),   QStringLiteral("12"),  QStringLiteral("16"),  QStringLiteral("24"),
            QStringLiteral("32"),  QStringLiteral("48"),  QStringLiteral("64"),  QStringLiteral("96"),
            QStringLiteral("128"), QStringLiteral("192"), QStringLiteral("256"), QStringLiteral("1禁用BUFFER")};
}

QString microAmps(int n)
{
    // For example, n = 3 gives "150uA".
    return QString::number(50 * n) + QStringLiteral("uA");
}

QStringList excitation1Entries()
{
    // "禁用" at index 0 plus 50-750uA gives 16 entries.
    QStringList list{QStringLiteral("禁用")};
    for (int n = 1; n <= 15; ++n)
        list << microAmps(n);
    return list;
}

QStringList excitation2Entries()
{
    // Only 14 current steps come here. Index 15 is the external-resistor choice, which keeps the
    // list at 16 entries, the same as IEXC1.
    QStringList list{QStringLiteral("禁用")};
    for (int n = 1; n <= 14; ++n)
        list << microAmps(n);
    list << QStringLiteral("外置电阻产生IEXC1");
    return list;
}

QStringList owiExitTimeEntries()
{
    // Index 0 is the permanent exit, and index k from 1 to 255 is 50·k mS, so index 4 shows
    // "200mS". The 256 entries match the 0-255 range that owiExitTime() accepts.
    QStringList list{QStringLiteral("永久退出")};
    for (int n = 1; n <= 255; ++n)
        list << QString::number(50 * n) + QStringLiteral("mS");
    return list;
}

QHash<QString, QStringList> buildLists()
{
    QHash<QString, QStringList> lists;
    const QStringList rates = rateEntries();
    const QStringList gains = pressureGainEntries();
    const QStringList iexc1 = excitation1Entries();
    const QStringList iexc2 = excitation2Entries();

    // The eight entries include two repeated pairs, so each output-mode field value has an entry.
    lists[QStringLiteral("Combo_OUT_MODE")] = {QStringLiteral("电压输出"),   QStringLiteral("电压输出"),
                                               QStringLiteral("电流环输出"), QStringLiteral("电流环输出"),
                                               QStringLiteral("PDM输出"),    QStringLiteral("PWM输出"),
                                               QStringLiteral("保留"),       QStringLiteral("禁用模拟输出")};
    lists[QStringLiteral("Combo_fault_lvl")] = {QStringLiteral("报警电流3.375mA"), QStringLiteral("报警电流21.75mA")};
    lists[QStringLiteral("Combo_OWI_AC_EN")] = {QStringLiteral("单线OWI通信模式"), QStringLiteral("双线OWI通信模式")};
    lists[QStringLiteral("Combo_OWI_WINDOW")] = {QStringLiteral("10-80mS时间"), QStringLiteral("无限长时间")};
    lists[QStringLiteral("Combo_JEFT_LVL")] = {QStringLiteral("VDD=5.0V"), QStringLiteral("VDD=3.3V")};
    lists[QStringLiteral("Combo_ref_select")] = {QStringLiteral("VREFP输出4.0V"), QStringLiteral("VREFP输出2.5V")};
    lists[QStringLiteral("Combo_DAC_REF")] = {QStringLiteral("5.0V"), QStringLiteral("3.3V"), QStringLiteral("1.2V"),
                                              QStringLiteral("VDD比例方式")};
    lists[QStringLiteral("Combo_GIG_GAIN")] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"),
                                               QStringLiteral("8")};
    lists[QStringLiteral("Combo_INPUT_SWAP")] = {QStringLiteral("正常输入"), QStringLiteral("正负输入交换")};
    lists[QStringLiteral("Combo_raw_p")] = {QStringLiteral("校准后PADC存入"), QStringLiteral("未校准PADC存入")};
    lists[QStringLiteral("Combo_EXT_TEMP")] = {QStringLiteral("内部温度传感器"), QStringLiteral("外部温度传感器")};
    // "4 X" is repeated so that field value 3 still has an entry. Combo_GAIN_T_set below repeats
    // it the same way.
    lists[QStringLiteral("Combo_GAIN_T")] = {QStringLiteral("1 X"), QStringLiteral("2 X"), QStringLiteral("4 X"),
                                             QStringLiteral("4 X")};
    lists[QStringLiteral("Combo_RAW_T")] = {QStringLiteral("校准后TADC存入"), QStringLiteral("未校准TADC存入")};
    lists[QStringLiteral("Combo_ODR_T")] = rates;
    lists[QStringLiteral("Combo_odr_p")] = rates;
    lists[QStringLiteral("Combo_GAIN_P")] = gains;
    lists[QStringLiteral("Combo_IEXC1")] = iexc1;
    lists[QStringLiteral("Combo_IEXC2")] = iexc2;
    lists[QStringLiteral("Combo_quit_owi_cnt")] = owiExitTimeEntries();
    lists[QStringLiteral("Combo_CLAMPH")] = clampHighEntries(clampscale::CurrentLoop);
    lists[QStringLiteral("Combo_CLAMPL")] = clampLowEntries(clampscale::CurrentLoop);

    // Copies in steps 5 and 6.
    lists[QStringLiteral("Combo_ref_set")] = {QStringLiteral("4.0"), QStringLiteral("2.5")};
    // Copies take the very same list objects, so their entries and indexes match the option page
    // exactly.
    lists[QStringLiteral("Combo_IEXC1_set")] = iexc1;
    lists[QStringLiteral("Combo_IEXC2_set")] = iexc2;
    lists[QStringLiteral("Combo_sp_pga")] = gains;
    lists[QStringLiteral("Combo_odr_p_set")] = rates;
    lists[QStringLiteral("Combo_odr_p_shidi")] = rates;
    lists[QStringLiteral("Combo_EXT_TEMP_set")] = {QStringLiteral("内部"), QStringLiteral("外部")};
    lists[QStringLiteral("Combo_GAIN_T_set")] = {QStringLiteral("1X"), QStringLiteral("2X"), QStringLiteral("4X"),
                                                 QStringLiteral("4X")};
    lists[QStringLiteral("Combo_ODR_T_set")] = rates;
    lists[QStringLiteral("Combo_jz_temnum")] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    lists[QStringLiteral("Combo_jz_ylnum")] = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    return lists;
}

const QHash<QString, QStringList> &allLists()
{
    // The lists are built on the first call and reused after that. A function-local static is
    // initialised only once.
    static const QHash<QString, QStringList> lists = buildLists();
    return lists;
}

QString nameOf(std::string_view control)
{
    // The name is built from data and size because a string_view need not end in a null character.
    return QString::fromUtf8(control.data(), static_cast<qsizetype>(control.size()));
}

} // namespace

QStringList optionEntries(std::string_view control)
{
    // QHash::value returns an empty list for a name it does not hold.
    return allLists().value(nameOf(control));
}

int initialSelection(std::string_view control)
{
    static const QHash<QString, int> selections{
        {QStringLiteral("Combo_quit_owi_cnt"), 0}, {QStringLiteral("Combo_CLAMPH"), 32},
        {QStringLiteral("Combo_CLAMPL"), 75},      {QStringLiteral("Combo_odr_p_set"), 0},
        {QStringLiteral("Combo_jz_temnum"), 0},    {QStringLiteral("Combo_jz_ylnum"), 0},
    };
    // Any name not in the table, including every option-page list, starts with -1.
    return selections.value(nameOf(control), -1);
}

QStringList optionListNames()
{
    // QHash keys come in no fixed order, so they are sorted to give a stable list.
    QStringList names = allLists().keys();
    names.sort();
    return names;
}

} // namespace rx::chip
