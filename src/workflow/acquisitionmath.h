#pragma once

#include "coefficients/calibrationinputs.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// Decisions and arithmetic of the multipoint acquisition (step 7).
namespace rx::workflow {

inline constexpr int maxPressurePoints = 4;
inline constexpr int maxTemperatureRows = 3;

// Which cells and collect buttons of the point table are enabled for T
// temperature rows and N pressure points.
struct PointTableEnabling {
    std::array<bool, maxPressurePoints> standard{};                             // Text_ds(k)
    std::array<std::array<bool, maxPressurePoints>, maxTemperatureRows> cell{}; // Text_temp_t(k), Command_padc_cjt(k)
    std::array<bool, maxTemperatureRows> temperatureButton{};                   // Command_temp_cj(r)
};
PointTableEnabling pointTableEnabling(int T, int N);

inline const QString temperatureCountRefusedText = QStringLiteral("目前版本不支持，请期待后续版本软件.");

// The standard output values Text_ds(0..3) spread evenly from L to H over N
// points ("0.000"), "0" beyond N. With fewer than two points only the first
// holds L.
std::array<QString, maxPressurePoints> equalSpacing(const QString &lowText, const QString &highText, int N);

// PADC_NOW as the display shows it: PADC / 2^23 / gain × 4 × 1000, "0.0000mV";
// nothing when the gain text reads as 0 (no gain selected).
std::optional<QString> pressureMillivoltsText(std::int32_t padc, const QString &gainText);

// A temperature result as Text_tADC_MV shows it: t / 65536 "0.0℃" for the
// internal sensor, t / 2^23 × 4 "0.0000V" for an external one.
QString temperatureText(std::int32_t result, bool internalSensor);

// The captions of the fault bits 6, 5, 4, 3 of STATUS that are set, in that order.
QStringList statusFaults(std::uint8_t status);
inline constexpr std::uint8_t statusDataReady = 0x01;
inline const QString statusReadFailedText = QStringLiteral("读取状态错误");
// Failed status reads in a row after which Timer_adc stops: more than this.
inline constexpr int statusFailureLimit = 4;

// The step-7 texts as the coefficient computation reads them, each with the
// leading-number rule. T and N are the numeric values of the point-count lists.
struct PointTableTexts {
    QString temperatureCount;                                                        // Combo_jz_temnum
    QString pressureCount;                                                           // Combo_jz_ylnum
    std::array<QString, maxPressurePoints> standard;                                 // Text_ds
    std::array<std::array<QString, maxPressurePoints>, maxTemperatureRows> readings; // Text_temp_t
    std::array<QString, 4> temperature;                                              // Text_tem_sj
};
coefficients::PointTable pointTable(const PointTableTexts &texts);

} // namespace rx::workflow
