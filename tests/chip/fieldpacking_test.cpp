/*
 * Tests the mapping between option-page values and the register bytes of a RamImage.
 * unpackOptionPage reads fields out of the image, packOptionPage writes back the Packed ones, and
 * writeField sets a single field. The tests cover every value of every packed field on seeded
 * backgrounds, the mask and reserved-bit layout of each byte, and concrete byte weights. They also
 * check that values which do not fit are refused, and exercise the lookup helpers. Helpers in the
 * anonymous namespace build backgrounds and collect fields and reserved masks from the tables.
 */
#include "chip/fieldpacking.h"
#include "chip/optionlists.h"
#include "chip/ramimage.h"
#include "chip/registermap.h"

#include "qstringprint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace rx::chip;

namespace {

// Builds a 259-byte image from a linear congruential sequence, taking the top byte of each step;
// seed 0 gives an all-zero image instead.
RamImage filledImage(std::uint32_t seed)
{
    RamImage image(259);
    std::uint32_t x = seed;
    for (int a = 0; a < image.size(); ++a) {
        x = x * 1664525u + 1013904223u;
        image.set(a, seed == 0 ? 0 : static_cast<std::uint8_t>(x >> 24));
    }
    return image;
}

// Several reserved entries may name the same address, so their masks are ORed together.
std::uint8_t reservedMaskAt(int address)
{
    std::uint8_t mask = 0;
    for (const ReservedBits &r : packedReservedBits())
        if (r.address == address)
            mask |= r.mask;
    return mask;
}

std::vector<const BitField *> fieldsWithRole(FieldRole role)
{
    std::vector<const BitField *> out;
    for (const BitField &f : optionPageFields())
        if (f.role == role)
            out.push_back(&f);
    return out;
}

// Gives the text shown for a field's current value: the value indexes the control's entry list, so
// control must name a field.
QString entryFor(const OptionPageValues &v, std::string_view control)
{
    return optionEntries(control).value(*v.value(control));
}

} // namespace

// Every value of every packed field survives pack -> unpack and changes no
// bit outside the field (apart from the reserved bits the pack clears).
class PackRoundTrip : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(PackRoundTrip, EveryValueOfEveryFieldTouchesOnlyItsBits)
{
    const RamImage background = filledImage(GetParam());
    const auto fields = fieldsWithRole(FieldRole::Packed);
    ASSERT_EQ(fields.size(), 25u);
    for (const BitField *field : fields) {
        for (int v = 0; v <= field->maxValue(); ++v) {
            SCOPED_TRACE(std::string(field->control) + " = " + std::to_string(v));
            // Unpacking the background first gives every other field its background value, so
            // packing must reproduce all untouched bits exactly.
            OptionPageValues values = unpackOptionPage(background);
            ASSERT_TRUE(values.setValue(field->control, v));
            RamImage image = background;
            packOptionPage(values, image);

            EXPECT_EQ(*unpackOptionPage(image).value(field->control), v);
            // owned is what this pack may change at address a: the reserved bits, which must come
            // out zero, plus the field's own mask at its own address.
            for (int a = 0; a < image.size(); ++a) {
                const std::uint8_t reserved = reservedMaskAt(a);
                std::uint8_t owned = reserved;
                if (a == field->address)
                    owned |= field->mask();
                ASSERT_EQ(image.at(a) & ~owned, background.at(a) & ~owned) << "address " << a;
                ASSERT_EQ(image.at(a) & reserved, 0) << "address " << a;
            }
        }
    }
}

// Seed 0 gives all-zero bytes and the other two give pseudo-random ones, so neighbouring bits are
// tested both cleared and set.
INSTANTIATE_TEST_SUITE_P(Backgrounds, PackRoundTrip, ::testing::Values(0u, 0xFFFFFFFFu, 12345u));

TEST(PackLayout, FieldsOfEachPackedRegisterAreDisjointAndCoverTheByte)
{
    for (int address = PackedFirst; address <= PackedLast; ++address) {
        // Starting from the reserved mask, each field at the address must add bits nobody else
        // owns, and the union must reach 0xFF.
        std::uint8_t covered = reservedMaskAt(address);
        for (const BitField &f : optionPageFields()) {
            if (f.address != address)
                continue;
            EXPECT_EQ(f.role, FieldRole::Packed) << f.control;
            EXPECT_EQ(covered & f.mask(), 0) << f.control << " overlaps";
            covered |= f.mask();
        }
        EXPECT_EQ(covered, 0xFF) << "address " << address;
    }
}

TEST(Pack, MatchesTheRegisterWeights)
{
    OptionPageValues v;
    v.Check_burount_en = 1;
    v.Check_fault_on = 0;
    v.Combo_fault_lvl = 1;
    v.Combo_OWI_AC_EN = 0;
    v.Combo_OWI_WINDOW = 1;
    v.Check_OWI_DIS = 0;
    v.Check_INT_EN = 1;
    v.Check_JEFT_dis = 0;
    v.Combo_JEFT_LVL = 1;
    v.Check_VREF_dis = 0;
    v.Combo_ref_select = 1;
    v.Check_PWM_TADC = 1;
    v.Combo_OUT_MODE = 5;
    v.Combo_IEXC1 = 15;
    v.Combo_IEXC2 = 15;
    v.Combo_GAIN_P = 4;
    v.Combo_odr_p = 9;
    v.Combo_DAC_REF = 3;
    v.Check_CHOPING = 1;
    v.Combo_INPUT_SWAP = 0;
    v.Combo_raw_p = 1;
    v.Combo_EXT_TEMP = 0;
    v.Combo_GAIN_T = 2;
    v.Combo_ODR_T = 13;
    v.Combo_RAW_T = 1;

    // The background is pseudo-random, yet each expected byte holds only the chosen values. Since
    // fields and reserved bits cover each packed byte, packing rewrites the whole byte. For 0xA4
    // that gives 4 × 16 + 9 = 0x49.
    RamImage image = filledImage(0xFFFFFFFFu);
    packOptionPage(v, image);
    EXPECT_EQ(image.at(0xA1), 64 + 16 + 4 + 1);
    EXPECT_EQ(image.at(0xA2), 64 + 16 + 8 + 5);
    EXPECT_EQ(image.at(0xA3), 16 * 15 + 15);
    EXPECT_EQ(image.at(0xA4), 16 * 4 + 9);
    EXPECT_EQ(image.at(0xA5), 64 * 3 + 4 + 1);
    // At 0xA6 the weights are GAIN_T × 32, ODR_T × 2 and RAW_T × 1; EXT_TEMP at 0 adds nothing.
    EXPECT_EQ(image.at(0xA6), 32 * 2 + 2 * 13 + 1);
}

TEST(Unpack, CurrentLoopOutputWithTheLowReference)
{
    RamImage image;
    // 0x13 decodes to output mode 3, and the four other fields checked in that byte all read 0.
    image.set(0xA2, 0x13);
    const OptionPageValues v = unpackOptionPage(image);
    EXPECT_EQ(v.Combo_OUT_MODE, 3);
    EXPECT_EQ(entryFor(v, "Combo_OUT_MODE"), QStringLiteral("电流环输出"));
    EXPECT_EQ(entryFor(v, "Combo_ref_select"), QStringLiteral("VREFP输出2.5V"));
    EXPECT_EQ(v.Check_JEFT_dis + v.Check_VREF_dis + v.Check_PWM_TADC + v.Combo_JEFT_LVL, 0);
}

TEST(Unpack, ExternalTemperatureSensorRawData)
{
    RamImage image;
    // 0xE1 is 1110 0001: bit 7 picks the external sensor, bits 6–5 give gain 3, bits 4–1 give ODR
    // 0, and bit 0 picks the raw entry.
    image.set(0xA6, 0xE1);
    const OptionPageValues v = unpackOptionPage(image);
    EXPECT_EQ(entryFor(v, "Combo_EXT_TEMP"), QStringLiteral("外部温度传感器"));
    EXPECT_EQ(v.Combo_GAIN_T, 3);
    EXPECT_EQ(entryFor(v, "Combo_GAIN_T"), QStringLiteral("4 X"));
    EXPECT_EQ(entryFor(v, "Combo_ODR_T"), QStringLiteral("2.4kHz"));
    EXPECT_EQ(entryFor(v, "Combo_RAW_T"), QStringLiteral("未校准TADC存入"));
}

TEST(Unpack, StatusBitsSixToZero)
{
    RamImage image;
    // Bit 7 is set as well but belongs to none of the fields checked, so it must not leak into
    // CODE6.
    image.set(0x02, 0x80 | 0x40 | 0x08 | 0x04 | 0x01);
    const OptionPageValues v = unpackOptionPage(image);
    EXPECT_EQ(v.Check_ERROR_CODE6, 1);
    EXPECT_EQ(v.Check_ERROR_CODE5, 0);
    EXPECT_EQ(v.Check_ERROR_CODE4, 0);
    EXPECT_EQ(v.Check_ERROR_CODE3, 1);
    EXPECT_EQ(v.Check_CRC_ERROR, 1);
    EXPECT_EQ(v.Check_loading_end, 0);
    EXPECT_EQ(v.Check_drdy, 1);
}

TEST(Unpack, ExitTimeIsTheWholeByteAndDigitalGainTheTopTwoBits)
{
    RamImage image;
    // Exit time takes all eight bits, so 200 reads as entry 200 of its list.
    image.set(0x62, 200);
    // 0xBF is 1011 1111; its top two bits, 10, give digital gain 2.
    image.set(0xD7, 0xBF);
    const OptionPageValues v = unpackOptionPage(image);
    EXPECT_EQ(v.Combo_quit_owi_cnt, 200);
    EXPECT_EQ(entryFor(v, "Combo_quit_owi_cnt"), QStringLiteral("10000mS"));
    EXPECT_EQ(v.Combo_GIG_GAIN, 2);
}

TEST(Pack, LeavesShownOnlyAndStatusRegistersAlone)
{
    RamImage image = filledImage(777u);
    const RamImage before = image;
    OptionPageValues v = unpackOptionPage(image);
    // Each unpack-only value is changed and each status bit flipped; none of these changes may
    // reach the image.
    for (const BitField *f : fieldsWithRole(FieldRole::UnpackOnly))
        v.setValue(f->control, (*v.value(f->control) + 1) & f->maxValue());
    for (const BitField *f : fieldsWithRole(FieldRole::Status))
        v.setValue(f->control, 1 - *v.value(f->control));
    packOptionPage(v, image);
    // These are the addresses that the status, exit-time and digital-gain fields read from in the
    // tests above.
    for (int a : {0x02, 0x62, 0xD7})
        EXPECT_EQ(image.at(a), before.at(a)) << a;
}

TEST(Pack, ValueThatDoesNotFitKeepsTheFieldsBits)
{
    RamImage image;
    image.set(0xA4, 0x5A);
    image.set(0xA1, 0x00);
    OptionPageValues v = unpackOptionPage(image);
    // All three values lie outside their fields, and packing leaves the stored bits as they were,
    // so 0x5A keeps both nibbles and 0xA1 stays 0.
    v.Combo_GAIN_P = -1; // nothing selected
    v.Combo_odr_p = 16;  // beyond the field
    v.Check_INT_EN = 2;  // must not spill into Check_OWI_DIS
    packOptionPage(v, image);
    EXPECT_EQ(image.at(0xA4), 0x5A);
    EXPECT_EQ(image.at(0xA1), 0x00);
}

TEST(WriteField, DigitalGainKeepsTheLowerSixBits)
{
    RamImage image;
    image.set(0xD7, 0xBF);
    const BitField *gain = findField("Combo_GIG_GAIN");
    ASSERT_NE(gain, nullptr);
    // Writing 1 into bits 7–6 of 0xBF gives 01 111111 = 0x7F, with the lower six bits untouched.
    // Writing 4 would need three bits, so writeField returns false and changes nothing.
    EXPECT_TRUE(writeField(image, *gain, 1));
    EXPECT_EQ(image.at(0xD7), 0x7F);
    EXPECT_FALSE(writeField(image, *gain, 4));
    EXPECT_EQ(image.at(0xD7), 0x7F);
}

TEST(OptionPageValues, NamedAccessCoversEveryFieldAndOnlyFields)
{
    OptionPageValues v;
    // Each field, one-bit ones included, must accept 1 and read it back through the named
    // accessor.
    for (const BitField &f : optionPageFields()) {
        EXPECT_TRUE(v.setValue(f.control, 1)) << f.control;
        EXPECT_EQ(v.value(f.control), 1) << f.control;
    }
    // Names missing from the field table are refused by both accessors: setValue returns false and
    // value returns an empty optional.
    EXPECT_FALSE(v.setValue("Combo_sp_pga", 1));
    EXPECT_FALSE(v.value("Combo_CLAMPH").has_value());
}

TEST(RegisterMap, FieldNamesAreUniqueAndFindable)
{
    for (const BitField &f : optionPageFields()) {
        // Getting back the very same entry for every name means no two table entries share a name.
        EXPECT_EQ(findField(f.control), &f) << f.control;
        EXPECT_GE(f.highBit, f.lowBit);
        EXPECT_LE(f.highBit, 7);
    }
    EXPECT_EQ(findField("Combo_CLAMPH"), nullptr);
    EXPECT_EQ(
        QString::fromUtf8(findField("Check_PWM_TADC")->caption.data(), findField("Check_PWM_TADC")->caption.size()),
        QStringLiteral("非OWI模式下PWM方式输出TDATA"));
}

TEST(RegisterMap, EepromBackedRanges)
{
    // Counting over the whole 0–255 range pins the size of the EEPROM-backed set; 0xD9 in and 0xDA
    // out mark one of its ends.
    int count = 0;
    for (int a = 0; a <= 0xFF; ++a)
        count += isEepromBacked(a);
    EXPECT_EQ(count, 62);
    EXPECT_TRUE(isEepromBacked(0x80));
    EXPECT_TRUE(isEepromBacked(0xD9));
    EXPECT_FALSE(isEepromBacked(0x85));
    EXPECT_FALSE(isEepromBacked(0xA0));
    EXPECT_FALSE(isEepromBacked(0xDA));
}
