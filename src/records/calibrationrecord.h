#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace rx::records {

// Key of the record that holds the operator's last saved setup.
inline constexpr char kDefaultRecordKey[] = "1";

// Output target as stored in 输出类型.
enum class OutputType : int {
    Absolute5V = 0,
    Current = 1,
    Ratiometric5V = 2,
    Voltage10V = 3,
};

// One row of the record table. Text fields hold exactly what the text boxes
// show, list positions are the lists' indexes (0 = first entry, -1 = nothing
// selected) and option buttons are booleans. Indexed columns (压力标准值0 …)
// are arrays indexed like the control arrays they come from.
//
// The two optional fields are not written by every store: an absent value
// means "leave the stored value as it is" when storing, and "the column is
// empty" when loading.
struct CalibrationRecord {
    QString id;                                             // ID
    std::optional<OutputType> outputType;                   // 输出类型
    QString voltageLow;                                     // 电压输出低   Text_bs_vjl
    QString voltageHigh;                                    // 电压输出高   Text_bs_vjh
    QString currentLow;                                     // 电流输出低   Text_bs_ajl
    QString currentHigh;                                    // 电流输出高   Text_bs_ajh
    int temperaturePointsPosition = 0;                      // 温度点数     Combo_jz_temnum
    int pressurePointsPosition = 0;                         // 压力点数     Combo_jz_ylnum
    std::array<QString, 4> pressureStandards;               // 压力标准值n  Text_ds(n)
    std::array<std::array<QString, 4>, 3> pressureReadings; // P_ADCr_n  Text_temp_r(n)
    std::array<QString, 3> temperatureStandards;            // 温度标准值n  Text_tem_sj(n)
    std::array<QString, 3> temperatureReadings;             // 温度ADCn     Text_tem_cj(n)
    bool constantCurrent = false;                           // SENSOR_I     Option_jl_a
    bool constantVoltage = false;                           // SENSOR_V     Option_jl_v
    int referencePosition = 0;                              // REF          Combo_ref_set
    int excitation1Position = 0;                            // IEXC1        Combo_IEXC1_set
    int excitation2Position = 0;                            // IEXC2        Combo_IEXC2_set
    int pressureGainPosition = 0;                           // P_PGA        Combo_sp_pga
    int pressureRatePosition = 0;                           // P_OSR        Combo_odr_p_set
    int temperatureSourcePosition = 0;                      // TEMP_SEL     Combo_EXT_TEMP_set
    int temperatureGainPosition = 0;                        // T_PGA        Combo_GAIN_T_set
    int temperatureRatePosition = 0;                        // T_OSR        Combo_ODR_T_set
    int highClampPosition = 0;                              // H_LAMP       Combo_CLAMPH
    int lowClampPosition = 0;                               // L_LAMP       Combo_CLAMPL
    std::optional<QString> eeprom;                          // EEPROM       register image text

    friend bool operator==(const CalibrationRecord &, const CalibrationRecord &) = default;
};

// The setup a fresh database starts with under key "1": the selections the
// step controls have when the window is built, so a first start looks like
// an untouched window.
CalibrationRecord defaultSetupRecord();

// 输出类型 as an integer, or nothing for values outside 0–3.
std::optional<OutputType> outputTypeFromValue(int value);

// The EEPROM column covers register image bytes 0x00–0xFE.
inline constexpr int kEepromTextByteCount = 0xFF;
// Image bytes 0xC5–0xC8 (output DAC calibration) are the only ones a read
// backup takes back from the EEPROM text.
inline constexpr int kOutputDacFirstByte = 0xC5;
inline constexpr int kOutputDacByteCount = 4;

// Bytes 0x00–0xFE as decimal numbers, each followed by a comma. An image
// shorter than 255 bytes gives an empty text.
QString eepromTextFromImage(std::span<const std::uint8_t> image);

// The numbers at positions 197–200 of an EEPROM text, or nothing when the
// text is too short or any of them is not a byte value.
std::optional<std::array<std::uint8_t, kOutputDacByteCount>> outputDacBytesFromEepromText(const QString &eepromText);

// Chip identity from registers 0xD1–0xD4: eight upper-case hex digits.
// An image too short to hold them gives an empty text.
QString chipIdFromImage(std::span<const std::uint8_t> image);

} // namespace rx::records
