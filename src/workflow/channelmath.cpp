/*
 * Decides the excitation and channel settings from plain values: the list selections of a
 * recommended excitation, the signal range label, the clamp codes, and the automatic gain pick
 * from a gain-1 reading. Nothing here touches the view or the chip.
 */
#include "workflow/channelmath.h"

#include "chip/clamplevels.h"
#include "chip/registermap.h"
#include "view/controlnames.h"
#include "workflow/numerictext.h"

namespace rx::workflow {

ExcitationAdvice recommendedExcitation(bool targetActive, Excitation excitation)
{
    using namespace control;
    // A missing target refuses before the excitation is looked at.
    if (!targetActive)
        return {noTargetText, {}};
    switch (excitation) {
    case Excitation::None: return {noExcitationText, {}};
    case Excitation::ConstantCurrent:
        // 750 uA from source 1, source 2 mirrors it through the external resistor.
        return {{},
                {{Combo_IEXC1_set, 15},
                 {Combo_IEXC2_set, 15},
                 {Combo_ref_select, 0},
                 {Combo_JEFT_LVL, 0},
                 {Combo_DAC_REF, 3}}};
    case Excitation::ConstantVoltage: return {{}, {{Combo_ref_select, 0}, {Combo_IEXC1_set, 0}, {Combo_IEXC2_set, 0}}};
    }
    return {};
}

std::optional<QString> signalRangeText(int referenceIndex, const QString &gainText)
{
    // For example, reference entry 0 with gain text 16 gives 4 / 16 × 1000, shown as ±250.00mV.
    const double reference = referenceIndex == 0 ? 4.0 : 2.5;
    const double gain = numericValue(gainText);
    if (gain == 0.0)
        return std::nullopt;
    return QStringLiteral("±") + fixedText(reference / gain * 1000.0, 2) + QStringLiteral("mV");
}

std::optional<std::uint8_t> clampCode(ClampSide side, const QString &levelText, OutputTarget target)
{
    const double level = numericValue(levelText);
    // The full scale comes from the target's traits, so the same level text can give different
    // codes for different targets.
    const double fullScale = targetTraits(target).clampConversionScale;
    return side == ClampSide::High ? chip::clampHighCode(level, fullScale) : chip::clampLowCode(level, fullScale);
}

GainChoice chooseGain(std::int32_t reading)
{
    GainChoice choice;
    if (reading == 0) {
        choice.outcome = GainChoice::Outcome::NoSignal;
        return choice;
    }
    // For example, a reading of 262144 gives m = 4194304 / 262144 = 16. A negative reading gives a
    // negative m, which is made positive and marks the input to swap.
    choice.m = converterHalfRange / reading;
    if (choice.m < 0) {
        choice.m = -choice.m;
        choice.swapInput = true;
    }
    // The largest gain not above m: the one before the first gain above it.
    const chip::PgaStep *chosen = nullptr;
    // The loop stops at the first gain above m, so it yields the largest fitting gain only when
    // pga_table lists its gains in ascending order.
    for (const chip::PgaStep &step : chip::pga_table) {
        if (step.gain > choice.m)
            break;
        chosen = &step;
    }
    if (!chosen) {
        choice.outcome = GainChoice::Outcome::TooLarge;
        // When no gain fits, no swap is reported either.
        choice.swapInput = false;
        return choice;
    }
    choice.gain = chosen->gain;
    choice.code = chosen->code;
    // No gain of the table lies above m: the largest is set, but not applied.
    const bool noneAbove = choice.m >= chip::pga_table.back().gain;
    choice.outcome = noneAbove ? GainChoice::Outcome::Maximum : GainChoice::Outcome::Chosen;
    return choice;
}

QString autoGainMillivoltsText(std::int32_t reading)
{
    return fixedText(reading / 8388608.0 * 4.0 * 1000.0, 3) + QStringLiteral("mV");
}

} // namespace rx::workflow
