#pragma once

#include "workflow/outputtarget.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Decisions and arithmetic of the excitation and channel settings.
namespace rx::workflow {

// ---- Recommended excitation

enum class Excitation { None, ConstantCurrent, ConstantVoltage };

struct Selection {
    QString control;
    int index;
};

struct ExcitationAdvice {
    QString refusal;              // a message instead of selections
    std::vector<Selection> picks; // list indexes to select, step lists first
};
inline const QString noTargetText = QStringLiteral("请选择校准模式");
inline const QString noExcitationText = QStringLiteral("没有选择激励模式");

ExcitationAdvice recommendedExcitation(bool targetActive, Excitation excitation);

// ---- Signal range label

// "±" + R / gain × 1000 + "mV" with R = 4 for reference entry 0, else 2.5.
// Nothing when the gain text reads as 0.
std::optional<QString> signalRangeText(int referenceIndex, const QString &gainText);

// ---- Clamps

enum class ClampSide { High, Low };
// The code of a clamp text for image byte 0xA7 (high) or 0xA8 (low);
// nothing when it falls outside 0-255.
std::optional<std::uint8_t> clampCode(ClampSide side, const QString &levelText, OutputTarget target);

// ---- Automatic gain

inline constexpr double converterHalfRange = 0.5 * 8388608.0;

struct GainChoice {
    enum class Outcome {
        Chosen,   // gain and code picked; apply settings follows
        Maximum,  // even 256 keeps the signal under half range: 256, no apply
        NoSignal, // the reading is 0 (or failed): nothing to scale from
        TooLarge, // even gain 1 exceeds half range
    };
    Outcome outcome = Outcome::NoSignal;
    double m = 0;           // the largest gain that keeps the signal within half range
    bool swapInput = false; // the reading was negative
    int gain = 0;
    int code = -1; // list index of Combo_GAIN_P
};

// From the pressure conversion at gain 1 and full-range pressure.
GainChoice chooseGain(std::int32_t reading);

// The text the automatic gain shows for a reading: P / 2^23 × 4 × 1000, "0.000mV".
QString autoGainMillivoltsText(std::int32_t reading);

inline const QString gainConfiguredText = QStringLiteral("配置放大倍数为");
inline const QString maximumGainText = QStringLiteral("设置到最大增益状态！");
inline const QString applyFullPressureText =
    QStringLiteral("请加入量程高压力值，保持稳定，系统自动测算出合适的放大倍数");
inline const QString noSignalText =
    QStringLiteral("未读到压力信号，无法测算放大倍数，增益未改变。请检查传感器连接和所加压力后重试！");
inline const QString signalTooLargeText =
    QStringLiteral("压力信号过大，增益为1时已超过半量程，增益未改变。请检查传感器和所加压力！");

// ---- Polarity

// Input swap entry 0 becomes 1, any other becomes 0.
inline int toggledInputSwap(int index)
{
    return index == 0 ? 1 : 0;
}
// Command_ZF's caption after a swap from `previousIndex`.
inline QString polarityCaption(int previousIndex)
{
    return previousIndex == 0 ? QStringLiteral("负输入") : QStringLiteral("正输入");
}

} // namespace rx::workflow
