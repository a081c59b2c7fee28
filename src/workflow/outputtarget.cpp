/*
 * Describes each output target through one static table: its step-2 button, which meter measures
 * it, and its clamp scales. Lookups by target, by button or by green button face scan that table
 * in order. activeTarget is how other steps learn the current target from the view's button faces.
 * The remaining functions translate a target into an adapter command, from a saved record value,
 * and into the DAC reference bits of PCH_CONFIG2.
 */
#include "workflow/outputtarget.h"

#include "chip/registermap.h"
#include "common/programprofile.h"
#include "link/commands.h"
#include "view/controlnames.h"
#include "view/operatorview.h"

#include <array>

namespace rx::workflow {

namespace {

const std::array<TargetTraits, 4> &traitsTable()
{
    using namespace chip::clampscale;
    // Built once on first call. Its order is the order allTargets returns and the order
    // activeTarget checks buttons in.
    static const std::array<TargetTraits, 4> table{{
        {OutputTarget::Voltage10V, control::Command_10V, true, Voltage10V, Voltage10V},
        {OutputTarget::CurrentLoop, control::Command_dianliu, false, CurrentLoop, CurrentLoop},
        {OutputTarget::Absolute5V, control::Command_juedui_v, true, Absolute5V, Absolute5V},
        // Built and unpacked with the same factor, so the clamp boxes find the
        // level the register holds and entry i stands for code i.
        {OutputTarget::Ratiometric5V, control::Command_bili_v, true, Ratiometric5V, Ratiometric5V},
    }};
    return table;
}

} // namespace

std::span<const TargetTraits> allTargets()
{
    return traitsTable();
}

const TargetTraits &targetTraits(OutputTarget target)
{
    for (const TargetTraits &s : traitsTable()) {
        if (s.target == target)
            return s;
    }
    // A value not found in the table falls back to the first entry, Voltage10V.
    return traitsTable().front();
}

std::optional<OutputTarget> targetOfButton(const QString &button)
{
    for (const TargetTraits &s : traitsTable()) {
        if (s.button == button)
            return s.target;
    }
    return std::nullopt;
}

QString targetCommand(OutputTarget target, const ProgramProfile &profile)
{
    switch (target) {
    case OutputTarget::Voltage10V: return cmd::Voltage10V;
    case OutputTarget::CurrentLoop: return profile.currentLoopCommand;
    case OutputTarget::Absolute5V: return cmd::Absolute5V;
    case OutputTarget::Ratiometric5V: return cmd::Ratiometric5V;
    }
    // Reached only for a value outside the four enumerators, giving an empty command.
    return {};
}

QString meterDisplay(OutputTarget target)
{
    // The voltage flag picks the meter. For example, CurrentLoop has voltage false, so it gets
    // Text_AMP and Timer_amp, and its other meter is Text_VOL with Timer_VOT.
    return targetTraits(target).voltage ? control::Text_VOL : control::Text_AMP;
}

QString meterTimer(OutputTarget target)
{
    return targetTraits(target).voltage ? timer::Timer_VOT : timer::Timer_amp;
}

QString otherMeterDisplay(OutputTarget target)
{
    return targetTraits(target).voltage ? control::Text_AMP : control::Text_VOL;
}

QString otherMeterTimer(OutputTarget target)
{
    return targetTraits(target).voltage ? timer::Timer_amp : timer::Timer_VOT;
}

std::optional<OutputTarget> activeTarget(const OperatorView &view)
{
    for (const TargetTraits &s : traitsTable()) {
        if (view.buttonFace(s.button) == ButtonFace::Green)
            return s.target;
    }
    return std::nullopt;
}

std::optional<OutputTarget> targetOfRecordValue(int value)
{
    // Record numbering differs from the enum order: record 0 is Absolute5V, while the enum's first
    // target is Voltage10V.
    switch (value) {
    case 0: return OutputTarget::Absolute5V;
    case 1: return OutputTarget::CurrentLoop;
    case 2: return OutputTarget::Ratiometric5V;
    case 3: return OutputTarget::Voltage10V;
    default: return std::nullopt;
    }
}

std::optional<std::uint8_t> withDacReference(OutputTarget target, std::uint8_t pchConfig2)
{
    switch (target) {
    case OutputTarget::CurrentLoop:
    // Masking with 0x3F clears bits 7-6, so 0xD5 becomes 0x15. For Ratiometric5V, OR with 0xC0
    // sets them, so 0x15 becomes 0xD5.
    case OutputTarget::Absolute5V: return static_cast<std::uint8_t>(pchConfig2 & 0x3F);
    case OutputTarget::Ratiometric5V: return static_cast<std::uint8_t>(pchConfig2 | 0xC0);
    case OutputTarget::Voltage10V: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace rx::workflow
