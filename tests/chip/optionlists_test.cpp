/*
 * Checks that the option-page lists match their register fields and that chosen entries keep their
 * exact texts. It also covers list sizes, starting selections, and the gain table's link to the
 * gain list. The mirroring tests check how each option list and its twin step list map onto each
 * other, and which indices can be copied between them.
 */
#include "chip/mirroring.h"
#include "chip/optionlists.h"
#include "chip/registermap.h"

#include "qstringprint.h"

#include <gtest/gtest.h>

#include <string>

using namespace rx::chip;

TEST(OptionLists, EveryListFieldHasOneEntryPerFieldValue)
{
    for (const BitField &f : optionPageFields()) {
        if (f.kind != ControlKind::List)
            continue;
        // Every value a field can hold needs its own entry. For example, a field whose maxValue()
        // is 7 needs eight entries, at indices 0..7.
        EXPECT_EQ(optionEntries(f.control).size(), f.maxValue() + 1) << f.control;
    }
}

// One expected entry: the control name, an index in its list, and the exact UTF-8 text expected
// there.
struct Entry {
    const char *control;
    int index;
    const char *text;
};

class VerbatimEntry : public ::testing::TestWithParam<Entry> {};

TEST_P(VerbatimEntry, IsAsWritten)
{
    const Entry e = GetParam();
    EXPECT_EQ(optionEntries(e.control).value(e.index, QStringLiteral("<none>")), QString::fromUtf8(e.text));
}

// Some lists repeat a text at neighbouring indices, such as indices 0 and 1 of Combo_OUT_MODE or
// 14 and 15 of Combo_ODR_T. Those repeats are checked as they stand.
INSTANTIATE_TEST_SUITE_P(
    Entries, VerbatimEntry,
    ::testing::Values(Entry{"Combo_OUT_MODE", 0, "电压输出"}, Entry{"Combo_OUT_MODE", 1, "电压输出"},
                      Entry{"Combo_OUT_MODE", 3, "电流环输出"}, Entry{"Combo_OUT_MODE", 6, "保留"},
                      Entry{"Combo_OUT_MODE", 7, "禁用模拟输出"}, Entry{"Combo_fault_lvl", 0, "报警电流3.375mA"},
                      Entry{"Combo_fault_lvl", 1, "报警电流21.75mA"}, Entry{"Combo_OWI_AC_EN", 1, "双线OWI通信模式"},
                      Entry{"Combo_OWI_WINDOW", 0, "10-80mS时间"}, Entry{"Combo_JEFT_LVL", 1, "VDD=3.3V"},
                      Entry{"Combo_DAC_REF", 3, "VDD比例方式"}, Entry{"Combo_GIG_GAIN", 3, "8"},
                      Entry{"Combo_INPUT_SWAP", 1, "正负输入交换"}, Entry{"Combo_raw_p", 0, "校准后PADC存入"},
                      Entry{"Combo_GAIN_T", 2, "4 X"}, Entry{"Combo_odr_p", 7, "18.75Hz"},
                      Entry{"Combo_odr_p", 9, "10Hz(50/60Hz陷波器)"}, Entry{"Combo_ODR_T", 13, "2.5Hz(50Hz陷波器)"},
                      Entry{"Combo_ODR_T", 14, "禁用"}, Entry{"Combo_ODR_T", 15, "禁用"},
                      Entry{"Combo_GAIN_P", 14, "256"}, Entry{"Combo_GAIN_P", 15, "1禁用BUFFER"},
                      Entry{"Combo_IEXC1", 0, "禁用"}, Entry{"Combo_IEXC1", 1, "50uA"},
                      Entry{"Combo_IEXC1", 15, "750uA"}, Entry{"Combo_IEXC2", 14, "700uA"},
                      Entry{"Combo_IEXC2", 15, "外置电阻产生IEXC1"}, Entry{"Combo_quit_owi_cnt", 0, "永久退出"},
                      Entry{"Combo_quit_owi_cnt", 1, "50mS"}, Entry{"Combo_quit_owi_cnt", 255, "12750mS"},
                      Entry{"Combo_CLAMPH", 0, "24.000"}, Entry{"Combo_CLAMPH", 255, "12.047"},
                      Entry{"Combo_CLAMPL", 0, "0.000"}, Entry{"Combo_CLAMPL", 255, "11.953"},
                      Entry{"Combo_ref_set", 0, "4.0"}, Entry{"Combo_ref_set", 1, "2.5"},
                      Entry{"Combo_EXT_TEMP_set", 1, "外部"}, Entry{"Combo_GAIN_T_set", 3, "4X"},
                      Entry{"Combo_sp_pga", 15, "1禁用BUFFER"}, Entry{"Combo_IEXC2_set", 15, "外置电阻产生IEXC1"},
                      Entry{"Combo_odr_p_set", 9, "10Hz(50/60Hz陷波器)"}, Entry{"Combo_jz_temnum", 2, "3"},
                      Entry{"Combo_jz_ylnum", 0, "2"}));

TEST(OptionLists, SizesOfTheLongAndTheStepOnlyLists)
{
    // These lists cover a full byte of values, so they have 256 entries each.
    EXPECT_EQ(optionEntries("Combo_quit_owi_cnt").size(), 256);
    EXPECT_EQ(optionEntries("Combo_CLAMPH").size(), 256);
    EXPECT_EQ(optionEntries("Combo_CLAMPL").size(), 256);
    EXPECT_EQ(optionEntries("Combo_odr_p_set").size(), 16);
    EXPECT_EQ(optionEntries("Combo_jz_temnum").size(), 3);
    EXPECT_EQ(optionEntries("Combo_jz_ylnum").size(), 3);
    // An unknown control name gives an empty list, not a failure.
    EXPECT_TRUE(optionEntries("Combo_nothing").isEmpty());
}

TEST(OptionLists, InitialSelections)
{
    // initialSelection returns an index into the list, so the texts at the starting indices are
    // checked.
    EXPECT_EQ(optionEntries("Combo_CLAMPH").value(initialSelection("Combo_CLAMPH")), QStringLiteral("22.500"));
    EXPECT_EQ(optionEntries("Combo_CLAMPL").value(initialSelection("Combo_CLAMPL")), QStringLiteral("3.516"));
    EXPECT_EQ(initialSelection("Combo_quit_owi_cnt"), 0);
    EXPECT_EQ(initialSelection("Combo_odr_p_set"), 0);
    EXPECT_EQ(initialSelection("Combo_jz_ylnum"), 0);
    // Combo_GAIN_P starts with -1, unlike the 0 that the lists above start with.
    EXPECT_EQ(initialSelection("Combo_GAIN_P"), -1);
}

TEST(PgaTable, CodeIsTheListIndexOfTheGain)
{
    const QStringList gains = optionEntries("Combo_GAIN_P");
    // Each step's code must be the index in Combo_GAIN_P whose text is that step's gain written as
    // a number.
    for (const PgaStep &step : pga_table)
        EXPECT_EQ(gains.value(step.code), QString::number(step.gain)) << step.gain;
}

TEST(Mirroring, TwinsShowLikeSizedListsSoAnIndexAlwaysCarriesOver)
{
    for (const MirrorPair &pair : mirrorPairs()) {
        const QStringList option = optionEntries(pair.optionControl);
        const QStringList step = optionEntries(pair.stepControl);
        // ASSERT stops at the first empty option list or missing register field, before any later
        // checks on it.
        ASSERT_FALSE(option.isEmpty()) << pair.optionControl;
        // Equal sizes mean an index chosen in one list always exists in the other.
        EXPECT_EQ(option.size(), step.size()) << pair.stepControl;
        ASSERT_NE(findField(pair.optionControl), nullptr) << pair.optionControl;
    }
    // Twins that carry the same entries.
    for (const char *name : {"Combo_IEXC1", "Combo_IEXC2", "Combo_ODR_T", "Combo_odr_p", "Combo_GAIN_P"}) {
        // These five names must have a twin, and the twin must show the same texts, not just the
        // same number of them.
        const auto twin = mirrorTarget(name);
        ASSERT_TRUE(twin.has_value()) << name;
        EXPECT_EQ(optionEntries(name), optionEntries(*twin)) << name;
    }
}

TEST(Mirroring, TwinsAreFoundFromEitherSide)
{
    EXPECT_EQ(mirrorTarget("Combo_GAIN_P"), "Combo_sp_pga");
    EXPECT_EQ(mirrorTarget("Combo_sp_pga"), "Combo_GAIN_P");
    EXPECT_EQ(mirrorTarget("Combo_odr_p_shidi"), "Combo_odr_p");
    EXPECT_EQ(mirrorTarget("Combo_ref_select"), "Combo_ref_set");
    EXPECT_FALSE(mirrorTarget("Combo_odr_p_set").has_value());
    EXPECT_FALSE(mirrorTarget("Combo_OUT_MODE").has_value());
    for (const MirrorPair &pair : mirrorPairs())
        EXPECT_EQ(mirrorTarget(*mirrorTarget(pair.optionControl)), pair.optionControl);
}

TEST(Mirroring, IndexThatDoesNotFitTheTwinIsSkipped)
{
    // mirroredIndex keeps an index only when 0 <= index < size. So 15 fits a 16-entry list, while
    // -1, any index into an empty list, and 2 into a 2-entry list are all dropped.
    EXPECT_EQ(mirroredIndex(3, 16), 3);
    EXPECT_EQ(mirroredIndex(15, 16), 15);
    EXPECT_FALSE(mirroredIndex(-1, 16).has_value());
    EXPECT_FALSE(mirroredIndex(0, 0).has_value());
    EXPECT_FALSE(mirroredIndex(2, 2).has_value());
}
