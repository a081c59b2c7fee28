/*
 * Connects the main window's buttons, lists, fields and ADC timer to the calibration workflow. The
 * constructor builds the OwiAccess on the window's link and RAM image and creates the workflow
 * with the shared context. It then registers start-up hooks for filling the step lists and
 * re-selecting the saved output, and wires controls to workflow calls by object name. Controls
 * missing from the window are skipped. Selection and text handlers ignore changes the window view
 * makes itself, and the two current range fields report focus loss through an event filter.
 */
#include "workflow/ui/workflowcontroller.h"

#include "chip/optionlists.h"
#include "shell/frmtest.h"
#include "shell/guardedtimer.h"
#include "view/controlnames.h"
#include "workflow/acquisitionmath.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace rx::workflow {

using namespace control;

namespace {

// The step-5/6 lists whose selection change copies to a twin on the option page.
const QString twinLists[] = {Combo_ref_set,     Combo_IEXC1_set,    Combo_IEXC2_set,  Combo_sp_pga,
                             Combo_odr_p_shidi, Combo_EXT_TEMP_set, Combo_GAIN_T_set, Combo_ODR_T_set};

} // namespace

WorkflowController::WorkflowController(shell::frmTest &window)
    : window_(window), owi_(window.services().link, window.state().ram_image)
{
    shell::ProgramState &state = window.state();
    flow_ = std::make_unique<CalibrationWorkflow>(WorkflowContext{window.services().link, owi_, window.view(),
                                                                  window.services().prompt,
                                                                  SharedNumbers{state.DAC_HI_OUT, state.PADC_NOW}});

    // Both hooks capture this, so the controller must outlive the window's start-up.
    window.startupHooks().fillLists.push_back([this] { fillStepLists(); });
    window.startupHooks().reselectOutput = [this] {
        // Without a savedOutputType_ provider, nothing is passed and reselectSaved returns without
        // selecting.
        flow_->targets().reselectSaved(savedOutputType_ ? savedOutputType_() : std::nullopt);
    };
    wire();
}

WorkflowController::~WorkflowController() = default;

void WorkflowController::fillStepLists()
{
    static const QString lists[] = {Combo_ref_set,   Combo_IEXC1_set,   Combo_IEXC2_set,    Combo_sp_pga,
                                    Combo_odr_p_set, Combo_odr_p_shidi, Combo_EXT_TEMP_set, Combo_GAIN_T_set,
                                    Combo_ODR_T_set, Combo_CLAMPH,      Combo_CLAMPL,       Combo_jz_temnum,
                                    Combo_jz_ylnum};
    for (const QString &name : lists) {
        auto *box = window_.control<QComboBox>(name);
        if (!box)
            continue;
        // The signal blocker keeps clear, addItems and setCurrentIndex from emitting
        // currentIndexChanged, so no step handler runs while the lists are filled.
        const QSignalBlocker quiet(box);
        const std::string key = name.toStdString();
        box->clear();
        box->addItems(chip::optionEntries(key));
        box->setCurrentIndex(chip::initialSelection(key));
    }
}

void WorkflowController::onClick(const QString &button, std::function<void()> handler)
{
    // Each connection uses this as its context, so it is dropped when the controller is destroyed.
    if (auto *b = window_.control<QAbstractButton>(button))
        connect(b, &QAbstractButton::clicked, this, [handler = std::move(handler)] { handler(); });
}

void WorkflowController::onChecked(const QString &option, std::function<void()> handler)
{
    if (auto *b = window_.control<QAbstractButton>(option)) {
        // Only a switch to checked runs the handler; unchecking an option does nothing.
        connect(b, &QAbstractButton::toggled, this, [handler = std::move(handler)](bool checked) {
            if (checked)
                handler();
        });
    }
}

void WorkflowController::onSelection(const QString &list, std::function<void()> handler)
{
    if (auto *box = window_.control<QComboBox>(list)) {
        // The view's guard is checked when the signal arrives, so selections set by the workflow
        // itself are skipped.
        connect(box, &QComboBox::currentIndexChanged, this, [this, handler = std::move(handler)] {
            if (!window_.view().isChangingControls())
                handler();
        });
    }
}

void WorkflowController::onTextChange(const QString &field, std::function<void()> handler)
{
    if (auto *edit = window_.control<QLineEdit>(field)) {
        connect(edit, &QLineEdit::textChanged, this, [this, handler = std::move(handler)] {
            if (!window_.view().isChangingControls())
                handler();
        });
    }
}

void WorkflowController::wire()
{
    CalibrationWorkflow &flow = *flow_;

    // Step 2.
    for (const TargetTraits &traits : allTargets()) {
        const OutputTarget target = traits.target;
        // The target is copied into the lambda, since traits is only the loop's reference.
        onClick(traits.button, [&flow, target] { flow.targets().selectTarget(target); });
    }
    for (const QString &field : {Text_bs_vjl, Text_bs_vjh, Text_bs_ajl, Text_bs_ajh})
        onTextChange(field, [&flow, field] { flow.targets().rangeFieldChanged(field); });
    for (const QString &field : {Text_bs_ajl, Text_bs_ajh}) {
        // Only the two current fields get the filter, matching the only fields rangeFieldLostFocus
        // acts on.
        if (auto *edit = window_.control<QLineEdit>(field))
            edit->installEventFilter(this);
    }
    onClick(Command_JZ_SAVE, [&flow] { flow.targets().saveRanges(); });

    // Steps 3 and 4.
    onClick(Command_WR_ACT, [&flow] { flow.activation().activate(); });
    onClick(Command_dac_jz, [&flow] { flow.dacCalibration().run(); });

    // Steps 5 and 6.
    // An option chosen by the saved record counts as a click too.
    onChecked(Option_jl_a, [&flow] { flow.channels().excitationChosen(Excitation::ConstantCurrent); });
    onChecked(Option_jl_v, [&flow] { flow.channels().excitationChosen(Excitation::ConstantVoltage); });
    onClick(Command_sensor_tuijian, [&flow] { flow.channels().recommendExcitation(); });
    for (const QString &list : twinLists)
        onSelection(list, [&flow, list] { flow.channels().stepListChanged(list); });
    onSelection(Combo_CLAMPH, [&flow] { flow.channels().clampChanged(ClampSide::High); });
    onSelection(Combo_CLAMPL, [&flow] { flow.channels().clampChanged(ClampSide::Low); });
    onClick(Command_set_ok, [&flow] { flow.channels().applySettings(); });
    onClick(Command_autoset_pga, [&flow] { flow.channels().autoGain(); });
    onClick(Command_ZF, [&flow] { flow.channels().swapPolarity(); });

    // Step 7.
    onSelection(Combo_jz_temnum, [&flow] { flow.acquisition().temperatureCountChanged(); });
    onSelection(Combo_jz_ylnum, [&flow] { flow.acquisition().pressureCountChanged(); });
    onClick(Command_auto_wbds, [&flow] { flow.acquisition().equalSpacing(); });
    if (auto *timer = window_.control<shell::GuardedTimer>(timer::Timer_adc))
        connect(timer, &shell::GuardedTimer::timeout, this, [&flow] { flow.acquisition().tick(); });
    // One collect button per temperature row, plus one per pressure point in each row. Indexed
    // buttons absent from the window get no connection.
    for (int r = 0; r < maxTemperatureRows; ++r) {
        onClick(element(Command_temp_cj, r), [&flow, r] { flow.acquisition().collectTemperature(r); });
        for (int k = 0; k < maxPressurePoints; ++k)
            onClick(element(Command_padc_cj(r), k), [&flow, r, k] { flow.acquisition().collectPressure(r, k); });
    }

    // Step 8's release.
    onClick(Command_BS_JZ_END, [&flow] { flow.release().release(); });
}

bool WorkflowController::eventFilter(QObject *watched, QEvent *event)
{
    // The operator leaving the field; not the window losing focus to a box.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            flow_->targets().rangeFieldLostFocus(watched->objectName());
    }
    // The event is always passed on, so the field still sees its own focus-out.
    return QObject::eventFilter(watched, event);
}

} // namespace rx::workflow
