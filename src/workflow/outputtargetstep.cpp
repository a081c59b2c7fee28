/*
 * Handles step 2: the target buttons and the output range fields, working through the adapter link
 * and the view. selectTarget powers the board for a target; on success it turns that button green
 * and the others plain, switches meter polling to that target's meter, and respaces the
 * acquisition points. The range fields go to the adapter as name=value requests and then show the
 * adapter's reply. After each change, the 0-11 limit on Text_bs_vjh is checked before the
 * acquisition step recomputes its pressure points.
 */
#include "workflow/outputtargetstep.h"

#include "chip/clamplevels.h"
#include "common/prompt.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "view/controlnames.h"
#include "view/operatorview.h"
#include "workflow/acquisition.h"
#include "workflow/numerictext.h"

namespace rx::workflow {

using namespace control;

bool OutputTargetStep::selectTarget(OutputTarget target)
{
    OperatorView &view = ctx_.view;
    const TargetTraits &traits = targetTraits(target);

    // Cleared before the command is sent, so the display stays blank if the switch fails.
    view.setText(meterDisplay(target), QString());
    const bool ok = ctx_.link.PC_COMMAND(targetCommand(target, ctx_.link.profile()), targetCommandMs) == cmd::Ok;
    if (ok) {
        for (const TargetTraits &other : allTargets())
            view.setButtonFace(other.button, other.target == target ? ButtonFace::Green : ButtonFace::Face);
        view.setTimerRunning(meterTimer(target), true);
        view.setTimerRunning(otherMeterTimer(target), false);
        view.setText(otherMeterDisplay(target), QStringLiteral("-------"));
        acquisition_.equalSpacing();
    } else {
        // A previously active target stays active.
        view.setButtonFace(traits.button, ButtonFace::Face);
    }
    // Entry i of either list stands for clamp code i at this target's scale.
    view.setEntries(Combo_CLAMPH, chip::clampHighEntries(traits.clampListScale));
    view.setEntries(Combo_CLAMPL, chip::clampLowEntries(traits.clampListScale));
    return ok;
}

void OutputTargetStep::rangeFieldChanged(const QString &field)
{
    if (field == Text_bs_vjh) {
        const double value = numericValue(ctx_.view.text(Text_bs_vjh));
        // An out-of-range value such as 12 shows the message and resets the field to "10". The
        // recursive call accepts "10" and runs pressureCountChanged, and the return keeps it from
        // running twice.
        if (value > 11.0 || value < 0.0) {
            ctx_.prompt.message(rangeRefusedText);
            ctx_.view.setText(Text_bs_vjh, voltageHighReset);
            rangeFieldChanged(Text_bs_vjh);
            return;
        }
    }
    acquisition_.pressureCountChanged();
}

void OutputTargetStep::storeRange(const QString &field, const QString &name, int timeoutMs)
{
    // The adapter's reply, whatever it is, is what the field shows.
    const QString reply = ctx_.link.Comm_Send(name + QLatin1Char('=') + ctx_.view.text(field), timeoutMs);
    // The window view's setText does not fire the change handlers, so the follow-up is called
    // directly.
    ctx_.view.setText(field, reply);
    rangeFieldChanged(field);
}

void OutputTargetStep::rangeFieldLostFocus(const QString &field)
{
    if (field == Text_bs_ajl)
        storeRange(field, QStringLiteral("AJZL"), rangeStoreMs);
    else if (field == Text_bs_ajh)
        storeRange(field, QStringLiteral("AJZH"), rangeStoreMs);
}

void OutputTargetStep::saveRanges()
{
    // Sent in order: the current range pair first, then the voltage pair. SaveAdapter goes last,
    // and its reply is shown as the status before Frame_3 is enabled again.
    storeRange(Text_bs_ajl, QStringLiteral("AJZL"), rangeSaveMs);
    storeRange(Text_bs_ajh, QStringLiteral("AJZH"), rangeSaveMs);
    storeRange(Text_bs_vjl, QStringLiteral("VJZL"), rangeSaveMs);
    storeRange(Text_bs_vjh, QStringLiteral("VJZH"), rangeSaveMs);
    ctx_.view.showStatus(ctx_.link.Comm_Send(cmd::SaveAdapter, rangeSaveMs));
    ctx_.link.clock().sleepMs(afterSaveMs);
    ctx_.view.setControlEnabled(Frame_3, true);
}

void OutputTargetStep::reselectSaved(std::optional<int> outputType)
{
    if (!outputType)
        return;
    const auto target = targetOfRecordValue(*outputType);
    if (!target)
        return;
    // Turned green before the click runs. If the command fails, selectTarget resets this button to
    // its plain face.
    ctx_.view.setButtonFace(targetTraits(*target).button, ButtonFace::Green);
    selectTarget(*target);
}

} // namespace rx::workflow
