/*
 * Connects the main window's coefficient and record buttons to the operations that do the work. It
 * also plugs the record database into the window's start-up hooks and into the workflow's
 * saved-output query. A click reads the step controls into a setup record and, where needed,
 * derives the point table and active target. It hands these with the chip link owi_ to an
 * operation object; only the compute-and-write object is kept between clicks. Chip IDs go back
 * into the shared program state, and every record button returns at once while no repository is
 * open.
 */
#include "coefficients/ui/coefficientcontroller.h"

#include "chip/ui/chippage.h"
#include "coefficients/operations/algorithmtestrun.h"
#include "coefficients/operations/factoryinitialisation.h"
#include "coefficients/operations/rangescalingoperations.h"
#include "coefficients/operations/recordoperations.h"
#include "coefficients/ui/setupcontrols.h"
#include "records/recordstore.h"
#include "records/recordstoresettings.h"
#include "shell/frmtest.h"
#include "view/controlnames.h"
#include "workflow/activation.h"
#include "workflow/calibrationworkflow.h"
#include "workflow/numerictext.h"
#include "workflow/optionpage.h"
#include "workflow/outputtarget.h"
#include "workflow/ui/workflowcontroller.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace rx::coefficients::ui {

namespace {

// Voltage10V shares the return after the switch, which also covers any value outside the listed
// enumerators.
records::OutputType outputTypeOf(workflow::OutputTarget target)
{
    switch (target) {
    case workflow::OutputTarget::Absolute5V: return records::OutputType::Absolute5V;
    case workflow::OutputTarget::CurrentLoop: return records::OutputType::Current;
    case workflow::OutputTarget::Ratiometric5V: return records::OutputType::Ratiometric5V;
    case workflow::OutputTarget::Voltage10V: break;
    }
    return records::OutputType::Voltage10V;
}

// The factory clamps, as numbers: the lists show them at the target's scale.
constexpr double factoryHighClamp = 22.5;
// With the high clamp above, these are the levels setFactoryClamps looks for in the two clamp
// lists.
constexpr double factoryLowClamp = 3.516;

} // namespace

// Owns a RecordStore that stays closed until the start-up hook opens it; records_ is null until
// then.
CoefficientController::CoefficientController(shell::frmTest &window, chip::ui::ChipPage &chipPage,
                                             workflow::WorkflowController &workflow)
    : window_(window), chipPage_(chipPage), workflow_(workflow), owi_(window.services().link, window.state().ram_image),
      store_(std::make_unique<records::RecordStore>())
{
    registerStartUp();
    wire();
}

// Leaves store_ empty, so openRecordStore only reports the given repository as open.
CoefficientController::CoefficientController(shell::frmTest &window, chip::ui::ChipPage &chipPage,
                                             workflow::WorkflowController &workflow, records::RecordRepository &records)
    : window_(window), chipPage_(chipPage), workflow_(workflow), owi_(window.services().link, window.state().ram_image),
      records_(&records)
{
    registerStartUp();
    wire();
}

CoefficientController::~CoefficientController() = default;

void CoefficientController::registerStartUp()
{
    // The hooks capture this, so they must not run after the controller is destroyed.
    shell::StartupHooks &hooks = window_.startupHooks();
    hooks.openRecordStore = [this] { return openRecordStore(); };
    hooks.loadSettingsRecord = [this] { loadSettingsRecord(); };
    workflow_.setSavedOutputType([this] { return savedOutputType(); });
}

void CoefficientController::wire()
{
    // Buttons are found by name, and a name with no matching push button is skipped without error.
    const std::pair<const char *, void (CoefficientController::*)()> handlers[] = {
        {"Command_XUJS", &CoefficientController::Command_XUJS_Click},
        {"Command_test", &CoefficientController::Command_test_Click},
        {"Command_scale_read", &CoefficientController::Command_scale_read_Click},
        {"Command_scal_en", &CoefficientController::Command_scal_en_Click},
        {"Command_fac", &CoefficientController::Command_fac_Click},
        {"Command_fc_init", &CoefficientController::Command_fc_init_Click},
        {"Command_bf_rd", &CoefficientController::Command_bf_rd_Click},
        {"Command_jmbf", &CoefficientController::Command_jmbf_Click},
        {"Command_shuju_save", &CoefficientController::Command_shuju_save_Click},
    };
    for (const auto &[name, handler] : handlers) {
        if (auto *button = window_.control<QPushButton>(QString::fromLatin1(name)))
            connect(button, &QPushButton::clicked, this, handler);
    }
}

bool CoefficientController::openRecordStore()
{
    // Only the testing constructor leaves store_ null, and there records_ was already set.
    if (!store_)
        return records_ != nullptr;
    records::RecordStoreSettings settings(window_.services().programFolder);
    // On failure records_ stays null, so every record button does nothing.
    if (!records::RecordStore::succeeded(store_->open(settings)))
        return false;
    records_ = store_.get();
    return true;
}

void CoefficientController::loadSettingsRecord()
{
    if (!records_)
        return;
    // Only a found default record changes the window; otherwise the controls keep their values.
    const records::LoadResult saved = records_->loadDefault();
    if (saved.found())
        loadSetupIntoWindow(window_, saved.record);
}

std::optional<int> CoefficientController::savedOutputType() const
{
    if (!records_)
        return std::nullopt;
    const records::LoadResult saved = records_->loadDefault();
    // Empty both without a database and when the saved record holds no output type; otherwise the
    // enum's integer value.
    if (!saved.found() || !saved.record.outputType)
        return std::nullopt;
    return static_cast<int>(*saved.record.outputType);
}

records::CalibrationRecord CoefficientController::setupRecord() const
{
    return setupFromControls(window_.view());
}

std::optional<records::OutputType> CoefficientController::activeOutput() const
{
    if (const auto target = workflow::activeTarget(window_.view()))
        return outputTypeOf(*target);
    return std::nullopt;
}

void CoefficientController::Command_XUJS_Click()
{
    shell::ProgramState &state = window_.state();
    ComputeAndWriteInput input;
    input.setup = setupRecord();
    const PointTableFromSetup table = pointTableFromSetup(input.setup);
    input.table = table.table;
    input.readingsPresent = table.readingsPresent;
    input.target = activeOutput();
    input.DAC_HI_OUT = state.DAC_HI_OUT;
    input.FactoryInitDone = state.FactoryInitDone;

    // Built once, with records_ as it is at that first click; later clicks reuse the same object
    // and do not pass records_ again.
    if (!computeAndWrite_) {
        computeAndWrite_ =
            std::make_unique<ComputeAndWrite>(owi_, library_, window_.view(), window_.services().prompt, records_);
    }
    const ComputeAndWrite::Result result = computeAndWrite_->run(input);
    // The chip ID is taken only on these two outcomes, so any other result keeps the previous one.
    if (result == ComputeAndWrite::Result::Done || result == ComputeAndWrite::Result::NotBurned)
        state.ChipID = computeAndWrite_->ChipID();
}

void CoefficientController::Command_test_Click()
{
    const records::CalibrationRecord setup = setupRecord();
    const PointTableFromSetup table = pointTableFromSetup(setup);
    AlgorithmTestInput input;
    input.table = table.table;
    input.readingsPresent = table.readingsPresent;
    input.target = activeOutput();
    input.pressureRateIndex = setup.pressureRatePosition;
    AlgorithmTestRun(owi_, window_.view(), window_.services().prompt).run(input);
}

void CoefficientController::Command_scale_read_Click()
{
    RangeScalingOperations(owi_, window_.view(), window_.services().prompt).readScaling();
}

void CoefficientController::Command_scal_en_Click()
{
    const OperatorView &controls = window_.view();
    RangeScalingOperations::RangeTexts ranges{controls.text(control::LP0), controls.text(control::HP0),
                                              controls.text(control::LP1), controls.text(control::HP1)};
    // The former range's ends stand for the selected target's range ends.
    if (const auto target = activeOutput()) {
        // A current-loop target reads its range ends from the current fields, every other target
        // from the voltage fields; with no active target ranges.output is left as constructed.
        const bool current = *target == records::OutputType::Current;
        ranges.output = targetOutputSpan(*target, controls.text(current ? control::Text_bs_ajl : control::Text_bs_vjl),
                                         controls.text(current ? control::Text_bs_ajh : control::Text_bs_vjh));
    }
    RangeScalingOperations(owi_, window_.view(), window_.services().prompt).storeNewScaling(ranges);
}

void CoefficientController::Command_fac_Click()
{
    RangeScalingOperations(owi_, window_.view(), window_.services().prompt).restoreNeutral();
}

void CoefficientController::Command_fc_init_Click()
{
    shell::ProgramState &state = window_.state();
    // Set before the run, so the compute-and-write inside sees it.
    state.FactoryInitDone = true;
    // The two callbacks let the run apply the factory settings and start a compute-and-write
    // through this controller, which then reads FactoryInitDone as true.
    FactoryInitialisation factory(owi_, window_.view(),
                                  {[this] { applyFactorySettings(); }, [this] { Command_XUJS_Click(); }},
                                  workflow::TransmitterActivation::activationCommand);
    factory.run(activeOutput());
    // An empty chip ID leaves the one already in the state.
    if (!factory.ChipID().isEmpty())
        state.ChipID = factory.ChipID();
}

void CoefficientController::setFactoryClamps()
{
    workflow::ChannelSettings &channels = workflow_.workflow().channels();
    const std::pair<const QString &, double> clamps[] = {{control::Combo_CLAMPH, factoryHighClamp},
                                                         {control::Combo_CLAMPL, factoryLowClamp}};
    for (const auto &[name, level] : clamps) {
        auto *list = window_.control<QComboBox>(name);
        if (!list)
            continue;
        // The entries show the level with three decimals at the target's scale.
        for (int i = 0; i < list->count(); ++i) {
            // A tolerance of 5e-4 accepts an entry showing the level rounded to three decimals,
            // such as "3.516". If no entry matches, the list keeps its selection and no change is
            // reported.
            if (std::fabs(workflow::numericValue(list->itemText(i)) - level) < 5e-4) {
                window_.view().setValue(name, i);
                // The channel settings are told of the new clamp explicitly after the index is
                // set.
                channels.clampChanged(name == control::Combo_CLAMPH ? workflow::ClampSide::High
                                                                    : workflow::ClampSide::Low);
                break;
            }
        }
    }
}

void CoefficientController::applyFactorySettings()
{
    workflow::CalibrationWorkflow &flow = workflow_.workflow();
    OperatorView &controls = window_.view();
    constexpr int factoryPressureGain = 9;
    constexpr int factoryDacReference = 0;

    // The clamps are selected again after every step, so the lists end on the factory levels
    // whatever the steps did to them.
    setFactoryClamps();
    window_.view().refreshRegisterGrid();
    flow.channels().recommendExcitation();
    controls.setValue(control::Combo_sp_pga, factoryPressureGain);
    flow.channels().stepListChanged(control::Combo_sp_pga);
    setFactoryClamps();
    workflow::optionpage::selectWithTwin(controls, control::Combo_DAC_REF, factoryDacReference);
    setFactoryClamps();
    flow.channels().applySettings();
    // Runs the chip page's own button action, as a click on it would.
    chipPage_.Command_gengxin_ram_Click();
    setFactoryClamps();
    window_.view().refreshRegisterGrid();
    setFactoryClamps();
}

void CoefficientController::Command_bf_rd_Click()
{
    if (!records_)
        return;
    // readBackup is given the shared RAM image; when it reports failure, the window is left as it
    // was.
    const ReadBackupResult backup = readBackup(*records_, window_.state().ram_image, window_.services().prompt);
    if (!backup.ok)
        return;
    loadSetupIntoWindow(window_, backup.record);
    window_.view().refreshRegisterGrid();
    // After the setup and register grid are reloaded, the window's own button action runs as if
    // clicked.
    window_.Command_LJ_EVM_Click();
}

void CoefficientController::Command_jmbf_Click()
{
    if (!records_)
        return;
    // The backup takes the current setup, the active target and the RAM image bytes together.
    backUp(*records_, setupRecord(), activeOutput(), window_.state().ram_image.bytes(), window_.services().prompt);
}

void CoefficientController::Command_shuju_save_Click()
{
    if (!records_)
        return;
    // Saved under the chip ID held in the program state, which this class sets after a
    // compute-and-write or a factory initialisation.
    saveChipRecord(*records_, setupRecord(), window_.state().ChipID, activeOutput(), window_.services().prompt);
}

} // namespace rx::coefficients::ui
