#pragma once

#include "view/operatortexts.h"
#include "workflow/channelmath.h"
#include "workflow/workflowcontext.h"

#include <QString>

namespace rx::workflow {

// Steps 5 and 6: excitation, the step lists and their twins on the option
// page, the clamps, "应用设置", "自动增益" and "正负切换".
class ChannelSettings {
public:
    enum class Result {
        Done,
        Unreachable,      // 0xCF read failed: silent, nothing written
        ChipNotAnswering, // 0x00 did not read "129": button red
        Refused,          // automatic gain found no usable gain: reported, nothing selected
        MaximumGain,      // automatic gain set 256 without applying
    };

    static constexpr int identityReadMs = 200;
    static constexpr int pressureReadMs = 350;
    static constexpr int afterGainOneMs = 100;
    static constexpr int applyRateIndex = 9; // "10Hz(50/60Hz陷波器)"
    static constexpr std::uint8_t gainOneRate150Hz = 0x04;
    static inline const QString &connectFailedText = optext::connectFailed;
    static inline const QString clampRefusedText = QStringLiteral("箝位值超出可设范围，未采用，请重新选择！");

    explicit ChannelSettings(WorkflowContext &context) : ctx_(context) {}

    // Clicks of Option_jl_a (constant current) and Option_jl_v (constant voltage).
    void excitationChosen(Excitation excitation);
    // Click of Command_sensor_tuijian ("推荐值").
    void recommendExcitation();
    // Selection change of a step-5/6 list with a twin on the option page.
    void stepListChanged(const QString &list);
    // Selection change of Combo_CLAMPH / Combo_CLAMPL.
    void clampChanged(ClampSide side);

    Result applySettings(); // Command_set_ok
    Result autoGain();      // Command_autoset_pga
    Result swapPolarity();  // Command_ZF

    // Label_input_mv from Combo_ref_set and Combo_sp_pga; a gain that reads as
    // 0 leaves the label as it is.
    void updateSignalRange();
    // The last automatic gain choice, for display and tests.
    const GainChoice &lastGainChoice() const { return gainChoice_; }

private:
    bool chipInCommandMode(const QString &button);
    void zeroCorrections();

    WorkflowContext &ctx_;
    GainChoice gainChoice_;
};

} // namespace rx::workflow
