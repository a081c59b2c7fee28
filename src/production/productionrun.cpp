/*
 * Runs one unattended calibration of a board through the adapter, stage by stage from target
 * selection to certificate, using the same calibration workflow and compute-and-write as the
 * window. It feeds them an in-memory view and a prompt that write to the run log instead of
 * showing anything. ProductionRun::run hooks an exchange observer onto the link, builds a Steps
 * object that owns the chip image, OWI access, view, prompt, workflow and compute-and-write, and
 * runs it. Steps::run walks a fixed table of stage methods, each returning an optional Failure,
 * and stops at the first one; enter and advance report progress between them. The record then gets
 * its chip ID, the stage reached, the board state (set to WorkingRegistersOnly by activation and
 * to Burned by compute-and-write) and the reason, and is handed to the record store.
 */
#include "production/productionrun.h"

#include "chip/optionlists.h"
#include "chip/owiaccess.h"
#include "chip/ramimage.h"
#include "coefficients/operations/computeandwrite.h"
#include "coefficients/operations/setupcolumns.h"
#include "common/clock.h"
#include "common/prompt.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "production/references.h"
#include "production/runlog.h"
#include "production/runtimebook.h"
#include "records/calibrationrecord.h"
#include "records/recordrepository.h"
#include "records/verificationrecord.h"
#include "verification/calibrationsummary.h"
#include "verification/certificate.h"
#include "verification/csvexport.h"
#include "verification/verificationrun.h"
#include "view/controlnames.h"
#include "view/memoryoperatorview.h"
#include "workflow/acquisitionmath.h"
#include "workflow/calibrationworkflow.h"
#include "workflow/numerictext.h"
#include "workflow/optionpage.h"

#include <QDir>
#include <QFile>

#include <climits>

namespace rx::production {

using namespace control;
using control::element;

// Gives the stage's name for the "step" and "failed" log lines and for failure reports; a value
// outside the enum gives an empty string.
QString stageName(Stage stage)
{
    switch (stage) {
    case Stage::Target: return QStringLiteral("power and target");
    case Stage::Activation: return QStringLiteral("activation");
    case Stage::DacCalibration: return QStringLiteral("DAC calibration");
    case Stage::Channels: return QStringLiteral("channel settings");
    case Stage::Acquisition: return QStringLiteral("acquisition");
    case Stage::ComputeAndWrite: return QStringLiteral("compute, write and burn");
    case Stage::Release: return QStringLiteral("release and power cycle");
    case Stage::Verification: return QStringLiteral("verification");
    case Stage::Record: return QStringLiteral("verification record");
    case Stage::Certificate: return QStringLiteral("certificate");
    case Stage::Done: return QStringLiteral("done");
    }
    return {};
}

// Tells the operator what the board holds after a failure or at the end; used in the "failed" and
// "result" log lines.
QString boardStateText(BoardState state)
{
    switch (state) {
    case BoardState::Untouched: return QStringLiteral("nothing of the calibration written");
    case BoardState::WorkingRegistersOnly:
        return QStringLiteral("written to the working registers only, nothing burned (the EEPROM holds what it held "
                              "before)");
    case BoardState::Burned: return QStringLiteral("coefficients burned into the EEPROM");
    }
    return {};
}

namespace {

// The window's controls as plain data; status texts and messages go to the log.
class RunView final : public MemoryOperatorView {
public:
    explicit RunView(RunLog &log) : log_(log) {}
    // Empty status texts still reach the base view but are neither logged nor kept, so clearing
    // the status does not wipe a reason an earlier status gave.
    void showStatus(const QString &text) override
    {
        MemoryOperatorView::showStatus(text);
        if (!text.isEmpty()) {
            log_.line(QStringLiteral("status"), text);
            lastStatus = text;
        }
    }
    // Unlike statuses, every message is logged and kept, empty ones included.
    void showMessage(const QString &text) override
    {
        MemoryOperatorView::showMessage(text);
        log_.line(QStringLiteral("message"), text);
        lastMessage = text;
    }
    // What the step being run said (set back at each step).
    QString lastMessage, lastStatus;

private:
    RunLog &log_;
};

// Message boxes nobody is there to answer: logged, the last one kept as the reason of a failure.
class RunPrompt final : public Prompt {
public:
    explicit RunPrompt(RunLog &log) : log_(log) {}
    // Each message replaces the one kept before, so only the latest can become a failure's reason.
    void message(const QString &text) override
    {
        log_.line(QStringLiteral("message"), text);
        last = text;
    }
    QString last;

private:
    RunLog &log_;
};

// Maps the recipe's target to the workflow's; a value outside the enum falls back to CurrentLoop.
workflow::OutputTarget outputTarget(RecipeTarget target)
{
    switch (target) {
    case RecipeTarget::Current: return workflow::OutputTarget::CurrentLoop;
    case RecipeTarget::Absolute5V: return workflow::OutputTarget::Absolute5V;
    case RecipeTarget::Ratiometric5V: return workflow::OutputTarget::Ratiometric5V;
    case RecipeTarget::Voltage10V: return workflow::OutputTarget::Voltage10V;
    }
    return workflow::OutputTarget::CurrentLoop;
}

// Maps the recipe's target to the type the calculation and its record use, with the same fallback
// to Current.
records::OutputType outputType(RecipeTarget target)
{
    switch (target) {
    case RecipeTarget::Current: return records::OutputType::Current;
    case RecipeTarget::Absolute5V: return records::OutputType::Absolute5V;
    case RecipeTarget::Ratiometric5V: return records::OutputType::Ratiometric5V;
    case RecipeTarget::Voltage10V: return records::OutputType::Voltage10V;
    }
    return records::OutputType::Current;
}

// Every target but Current counts as voltage; this picks the V range fields, the voltage meter
// target and the unit "V".
bool isVoltage(RecipeTarget target)
{
    return target != RecipeTarget::Current;
}

// The word goes into the run's first log line, failure reasons and the verification record's
// target field.
QString targetWord(RecipeTarget target)
{
    switch (target) {
    case RecipeTarget::Current: return QStringLiteral("current");
    case RecipeTarget::Absolute5V: return QStringLiteral("absolute-5v");
    case RecipeTarget::Ratiometric5V: return QStringLiteral("ratiometric-5v");
    case RecipeTarget::Voltage10V: return QStringLiteral("voltage-10v");
    }
    return {};
}

// A stage that did not succeed, with the reason for the operator.
struct Failure {
    QString reason;
};

} // namespace

// The run's state: the window's controls as data, the chip image, and the
// workflow and compute-and-write over them.
class ProductionRun::Steps {
public:
    // Members are built in declaration order, which this list relies on: image_ takes the link's
    // profile before owi_ uses it. DAC_HI_OUT_ and PADC_NOW_ exist before flow_ binds them as
    // shared numbers, and view_ and prompt_ exist before flow_ and computeAndWrite_ take them.
    Steps(const Recipe &recipe, RunServices &services)
        : recipe_(recipe), s_(services), image_(services.link.profile()), owi_(services.link, image_),
          view_(services.log), prompt_(services.log),
          flow_(workflow::WorkflowContext{services.link, owi_, view_, prompt_,
                                          workflow::SharedNumbers{DAC_HI_OUT_, PADC_NOW_}}),
          computeAndWrite_(owi_, services.calculator, view_, prompt_, services.records)
    {
        // Binds the option page to the view and the chip image before any stage sets a list.
        workflow::optionpage::attachTo(view_, image_);
        startMs_ = s_.clock.nowMs();
        const int T = static_cast<int>(recipe.temperatures.size());
        const int N = static_cast<int>(recipe.pressures.size());
        // Counts the verification plan's steps: with hysteresis each point is taken going up and
        // down, sharing the turning point, so 5 points give 5 × 2 − 1 = 9 steps; without
        // hysteresis 5 give 5.
        const int plan = recipe.verificationPoints * (recipe.hysteresis ? 2 : 1) - (recipe.hysteresis ? 1 : 0);
        // Units advance measures remaining time against; for example 3 temperatures, 5 pressures
        // and the 9-step plan give 8 + 3 × 6 + 9 = 35.
        totalUnits_ = 8 + T * (1 + N) + plan;
    }

    RunResult run();

private:
    std::optional<Failure> target();
    std::optional<Failure> powerOnInTarget();
    std::optional<Failure> activation();
    std::optional<Failure> dacCalibration();
    std::optional<Failure> channels();
    std::optional<Failure> selectList(const QString &list, const QString &entry);
    std::optional<Failure> acquisition();
    std::optional<Failure> collectPressure(int row, int column);
    std::optional<Failure> computeAndWrite();
    std::optional<Failure> releaseAndPowerCycle();
    std::optional<Failure> verify();
    std::optional<Failure> keepVerification();
    std::optional<Failure> writeCertificate();
    void releaseAfterFailure();
    std::optional<double> bringPressureTo(double fraction);

    void enter(Stage stage);
    void advance(const QString &detail = QString());
    QString fromMessages(const QString &fallback) const;
    QString rangeLowField() const { return isVoltage(recipe_.target) ? Text_bs_vjl : Text_bs_ajl; }
    QString rangeHighField() const { return isVoltage(recipe_.target) ? Text_bs_vjh : Text_bs_ajh; }
    bool chipIdentified() const { return !computeAndWrite_.ChipID().isEmpty(); }

    const Recipe &recipe_;
    RunServices &s_;
    // Numbers the workflow writes while it runs: computeAndWrite passes DAC_HI_OUT_ to the
    // calculation, and collectPressure watches PADC_NOW_ for fresh conversions.
    double DAC_HI_OUT_ = 0;
    qint32 PADC_NOW_ = 0;
    chip::RamImage image_;
    chip::OwiAccess owi_;
    RunView view_;
    RunPrompt prompt_;
    workflow::CalibrationWorkflow flow_;
    coefficients::ComputeAndWrite computeAndWrite_;

    RunResult result_;
    Stage stage_ = Stage::Target;
    qint64 startMs_ = 0;
    int totalUnits_ = 1;
    int doneUnits_ = 0;
    // Built only when the verification stage starts, since it needs the meter target made from the
    // recipe's range.
    std::optional<verification::VerificationRun> verification_;
    // The adapter's reply to Ver from the first stage; it goes into the verification record and
    // the certificate.
    QString adapterVersion_;
    // Used as the record's chip ID when compute-and-write never identified the chip.
    QString identified_; // ChipID as the activation read it
};

// Reports the stage with no remaining-time estimate; advance gives one once units are done.
void ProductionRun::Steps::enter(Stage stage)
{
    stage_ = stage;
    // A failure's reason is what this step said, not what an earlier one did.
    prompt_.last.clear();
    view_.lastMessage.clear();
    view_.lastStatus.clear();
    s_.log.line(QStringLiteral("step"), stageName(stage));
    if (s_.progress)
        s_.progress({stage, QString(), s_.clock.nowMs() - startMs_, std::nullopt});
}

// Counts one unit and reports elapsed time. From the third unit up to the one before the last it
// adds a linear estimate: 60000 ms after 3 of 35 units gives 60000 × 32 / 3 = 640000 ms remaining.
void ProductionRun::Steps::advance(const QString &detail)
{
    ++doneUnits_;
    const qint64 elapsed = s_.clock.nowMs() - startMs_;
    std::optional<qint64> remaining;
    if (doneUnits_ >= 3 && doneUnits_ < totalUnits_)
        remaining = elapsed * (totalUnits_ - doneUnits_) / doneUnits_;
    if (!detail.isEmpty())
        s_.log.line(QStringLiteral("point"), detail);
    if (s_.progress)
        s_.progress({stage_, detail.isEmpty() ? QStringLiteral("done") : detail, elapsed, remaining});
}

// Prefers the prompt's last message, then the view's last message, then its last status; with
// "saturated" said, "the DAC calibration did not finish" becomes "the DAC calibration did not
// finish (saturated)".
QString ProductionRun::Steps::fromMessages(const QString &fallback) const
{
    // The status text or message box the operation left says it in the window's words.
    const QString said = !prompt_.last.isEmpty()        ? prompt_.last
                         : !view_.lastMessage.isEmpty() ? view_.lastMessage
                                                        : view_.lastStatus;
    return said.isEmpty() ? fallback : QStringLiteral("%1 (%2)").arg(fallback, said);
}

RunResult ProductionRun::Steps::run()
{
    result_.record.recipe = recipe_.path;
    result_.record.startedAt = QDateTime::currentDateTime();
    // The opening log line names the recipe, target, range and the table's size.
    s_.log.line(QStringLiteral("run"), QStringLiteral("recipe %1, %2 %3–%4, %5 temperature(s) × %6 pressure(s)")
                                           .arg(recipe_.path, targetWord(recipe_.target))
                                           .arg(recipe_.low)
                                           .arg(recipe_.high)
                                           .arg(recipe_.temperatures.size())
                                           .arg(recipe_.pressures.size()));

    using StepFn = std::optional<Failure> (Steps::*)();
    // Stages run in this order because each needs what earlier ones left: channels and acquisition
    // need the activated chip, compute-and-write needs the collected table, and verification needs
    // the burned, power-cycled board.
    const std::pair<Stage, StepFn> steps[] = {
        {Stage::Target, &Steps::target},
        {Stage::Activation, &Steps::activation},
        {Stage::DacCalibration, &Steps::dacCalibration},
        {Stage::Channels, &Steps::channels},
        {Stage::Acquisition, &Steps::acquisition},
        {Stage::ComputeAndWrite, &Steps::computeAndWrite},
        {Stage::Release, &Steps::releaseAndPowerCycle},
        {Stage::Verification, &Steps::verify},
        {Stage::Record, &Steps::keepVerification},
        {Stage::Certificate, &Steps::writeCertificate},
    };
    std::optional<Failure> failure;
    // Stops at the first failure, so stage_ stays at the stage that failed; only completed stages
    // call advance.
    for (const auto &[stage, step] : steps) {
        enter(stage);
        failure = (this->*step)();
        if (failure)
            break;
        advance();
    }
    // A verification that ran to the end but outside tolerance returns no failure from verify, so
    // the record and certificate stages have already run; it is turned into a failure here and
    // reported at the verification stage.
    if (!failure && result_.summary && !result_.summary->passed) {
        stage_ = Stage::Verification;
        failure = Failure{QStringLiteral("the verification failed: largest error %1 % of span, tolerance %2 %")
                              .arg(result_.summary->largestErrorPercent, 0, 'f', 4)
                              .arg(recipe_.tolerancePercent)};
    }

    RunRecord &record = result_.record;
    // Prefers the ChipID compute-and-write found; runs that ended earlier use the one read at
    // activation, which is empty if activation never got that far.
    record.chipId = chipIdentified() ? computeAndWrite_.ChipID() : identified_;
    record.reached = failure ? stage_ : Stage::Done;
    record.reason = failure ? failure->reason : QString();
    // Only failures before the release stage release the board here; by then releaseAndPowerCycle
    // has already released it and switched the supply off, and the verification failure above has
    // stage_ set past it.
    if (failure && stage_ < Stage::Release)
        releaseAfterFailure();
    record.passed = !failure;
    record.finishedAt = QDateTime::currentDateTime();
    result_.wallMs = s_.clock.nowMs() - startMs_;
    // The time book is optional; without one the three time totals stay as RunResult left them.
    if (s_.timeBook) {
        result_.pausesMs = s_.timeBook->pausesMs();
        result_.exchangesMs = s_.timeBook->exchangesMs();
        result_.referencesMs = s_.timeBook->referencesMs();
    }

    if (failure)
        s_.log.line(
            QStringLiteral("failed"),
            QStringLiteral("at %1: %2; board: %3").arg(stageName(stage_), record.reason, boardStateText(record.board)));
    // A store that refuses turns a passing run into a failure at the record stage; a failing run
    // keeps its own reason and only the refusal is logged.
    if (s_.storeRunRecord) {
        QString why;
        if (!s_.storeRunRecord(record, &why)) {
            s_.log.line(QStringLiteral("record"), QStringLiteral("the run's record was not kept: %1").arg(why));
            if (record.passed) {
                record.passed = false;
                record.reached = Stage::Record;
                record.reason = QStringLiteral("the run's record was not kept: %1").arg(why);
            }
        }
    }
    s_.log.line(QStringLiteral("result"), QStringLiteral("%1; board: %2")
                                              .arg(record.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"),
                                                   boardStateText(record.board)));
    return result_;
}

// ---- steps 2 to 7 ----

std::optional<Failure> ProductionRun::Steps::target()
{
    // Asks for the adapter's version with a 400 ms time-out; Err or no reply ends the run before
    // anything is powered.
    adapterVersion_ = s_.link.Comm_Send(cmd::Ver, 400);
    if (adapterVersion_ == cmd::Err || adapterVersion_.isEmpty())
        return Failure{QStringLiteral("the adapter does not answer")};
    // The range as the operator types it, then the point count and the table.
    for (const auto &[field, value] :
         {std::pair{rangeLowField(), recipe_.low}, std::pair{rangeHighField(), recipe_.high}}) {
        view_.setText(field, QString::number(value, 'g', 10));
        flow_.targets().rangeFieldChanged(field);
    }
    // The board is powered in the recipe's target before the table is laid out.
    if (auto failed = powerOnInTarget())
        return failed;
    const int T = static_cast<int>(recipe_.temperatures.size());
    const int N = static_cast<int>(recipe_.pressures.size());
    // The window offers one temperature row; the table, the calculation and
    // the record hold three, and a chamber makes them worth filling.
    view_.setValue(Combo_jz_temnum, T - 1);
    view_.setValue(Combo_jz_ylnum, N - 2);
    flow_.acquisition().pressureCountChanged();
    for (int k = 0; k < N; ++k) {
        // Each wanted output is the recipe's fraction of the range: with range 4 to 20 and
        // fraction 0.25, 4 + 0.25 × 16 = 8.
        const double wanted = recipe_.low + recipe_.pressures[k] * (recipe_.high - recipe_.low);
        view_.setText(element(Text_ds, k), workflow::fixedText(wanted, 3));
    }
    return std::nullopt;
}

std::optional<Failure> ProductionRun::Steps::powerOnInTarget()
{
    // A target that will not power gives a reason built from what the workflow said.
    if (!flow_.targets().selectTarget(outputTarget(recipe_.target)))
        return Failure{fromMessages(
            QStringLiteral("the adapter did not power the board in the %1 target").arg(targetWord(recipe_.target)))};
    return std::nullopt;
}

std::optional<Failure> ProductionRun::Steps::activation()
{
    // The activation sets the chip's interface mode in its working registers.
    result_.record.board = BoardState::WorkingRegistersOnly;
    if (flow_.activation().activate() != workflow::TransmitterActivation::Result::Activated)
        return Failure{fromMessages(QStringLiteral("the chip did not enter its command mode"))};
    // The activation's full read brought the chip's identity into the image:
    // a run that ends before compute-and-write is still kept under it.
    identified_ = records::chipIdFromImage(image_.bytes());
    s_.log.line(QStringLiteral("chip"), QStringLiteral("ChipID %1").arg(identified_));
    return std::nullopt;
}

std::optional<Failure> ProductionRun::Steps::dacCalibration()
{
    if (flow_.dacCalibration().run() != workflow::DacCalibration::Result::Done)
        return Failure{fromMessages(QStringLiteral("the DAC calibration did not finish"))};
    return std::nullopt;
}

std::optional<Failure> ProductionRun::Steps::selectList(const QString &list, const QString &entry)
{
    // The entry must match one of the list's option texts exactly; its position becomes the list's
    // value.
    const int index = chip::optionEntries(list.toStdString()).indexOf(entry);
    if (index < 0)
        return Failure{QStringLiteral("%1 has no entry \"%2\"").arg(list, entry)};
    view_.setValue(list, index);
    // Announces the change as the window's list would: the two clamp lists have their own handler
    // with a side, every other list goes to stepListChanged.
    if (list == Combo_CLAMPH)
        flow_.channels().clampChanged(workflow::ClampSide::High);
    else if (list == Combo_CLAMPL)
        flow_.channels().clampChanged(workflow::ClampSide::Low);
    else
        flow_.channels().stepListChanged(list);
    return std::nullopt;
}

std::optional<Failure> ProductionRun::Steps::channels()
{
    const bool voltage = recipe_.excitation == RecipeExcitation::Voltage;
    // Sets one excitation option on and the other off before announcing the choice, so the view
    // matches what the workflow is told.
    view_.setValue(voltage ? Option_jl_v : Option_jl_a, 1);
    view_.setValue(voltage ? Option_jl_a : Option_jl_v, 0);
    flow_.channels().excitationChosen(voltage ? workflow::Excitation::ConstantVoltage
                                              : workflow::Excitation::ConstantCurrent);
    // Lists are applied in the recipe's order; the first unknown entry ends the stage.
    for (const auto &[list, entry] : recipe_.lists) {
        if (auto failed = selectList(list, entry))
            return failed;
    }
    // A gain the recipe names is set like any list; otherwise it is found automatically.
    if (recipe_.pressureGain) {
        if (auto failed = selectList(Combo_sp_pga, *recipe_.pressureGain))
            return failed;
    } else {
        // The gain is found with the top of the range applied, as its message asks the operator.
        const double top = recipe_.pressures.back();
        // Applies the last entry of the recipe's pressures before the automatic gain search; a
        // pressure that cannot be reached fails with the controller's problem text.
        const auto at = bringPressureTo(top);
        if (!at)
            return Failure{
                QStringLiteral("automatic gain at pressure %1 %: %2").arg(top * 100.0).arg(s_.pressure.problem())};
        using R = workflow::ChannelSettings::Result;
        const R found = flow_.channels().autoGain();
        // The largest gain is accepted but logged as a warning; any result other than that or Done
        // fails.
        if (found == R::MaximumGain)
            s_.log.line(QStringLiteral("warning"), QStringLiteral("automatic gain chose the largest gain"));
        else if (found != R::Done)
            return Failure{fromMessages(QStringLiteral("automatic gain found no usable gain"))};
        s_.log.line(QStringLiteral("gain"), QStringLiteral("pressure gain %1").arg(view_.text(Combo_sp_pga)));
    }
    // Applies the settings chosen above to the chip; any result but Done fails the stage.
    if (flow_.channels().applySettings() != workflow::ChannelSettings::Result::Done)
        return Failure{fromMessages(QStringLiteral("the channel settings were not applied"))};
    return std::nullopt;
}

std::optional<Failure> ProductionRun::Steps::acquisition()
{
    const double span = recipe_.high - recipe_.low;
    for (int r = 0; r < static_cast<int>(recipe_.temperatures.size()); ++r) {
        const double wanted = recipe_.temperatures[r];
        std::optional<double> measured;
        {
            // The block limits the reference wait to the chamber's approach and soak, so the
            // conversion read below is not counted as reference time.
            RunTimeBook::ReferenceWait waiting(s_.timeBook);
            measured = s_.temperature.bringTo(wanted);
            // The soak runs only after the temperature was reached; soakS is in seconds.
            if (measured && recipe_.soakS > 0)
                s_.clock.sleepMs(recipe_.soakS * 1000);
        }
        if (!measured)
            return Failure{QStringLiteral("temperature %1 °C: %2").arg(wanted).arg(s_.temperature.problem())};
        view_.setText(element(Text_tem_sj, r), workflow::fixedText(*measured, 2));
        // Clears the conversion field so that only a value this collection writes can pass the
        // emptiness check below.
        view_.setText(element(Text_tem_cj, r), QString());
        flow_.acquisition().collectTemperature(r);
        if (view_.text(element(Text_tem_cj, r)).isEmpty())
            return Failure{
                fromMessages(QStringLiteral("row %1: the temperature conversion could not be read").arg(r + 1))};
        advance(QStringLiteral("temperature %1 °C (measured %2 °C, conversion %3)")
                    .arg(wanted)
                    .arg(*measured, 0, 'f', 2)
                    .arg(view_.text(element(Text_tem_cj, r))));
        for (int k = 0; k < static_cast<int>(recipe_.pressures.size()); ++k) {
            // The pressure the point's wanted output stands for, as the table holds it.
            const double fraction = (workflow::numericValue(view_.text(element(Text_ds, k))) - recipe_.low) / span;
            const auto at = bringPressureTo(fraction);
            if (!at)
                return Failure{QStringLiteral("temperature %1 °C, pressure %2 %: %3")
                                   .arg(wanted)
                                   .arg(fraction * 100.0, 0, 'f', 2)
                                   .arg(s_.pressure.problem())};
            // Reads and collects the point only after the pressure reached its fraction.
            if (auto failed = collectPressure(r, k))
                return failed;
            // The detail logs the wanted and measured pressure and the reading the table now
            // holds.
            advance(QStringLiteral("temperature %1 °C, pressure %2 % (measured %3 %): %4")
                        .arg(wanted)
                        .arg(fraction * 100.0, 0, 'f', 2)
                        .arg(*at * 100.0, 0, 'f', 3)
                        .arg(view_.text(element(Text_temp(r), k))));
        }
    }
    return std::nullopt;
}

std::optional<Failure> ProductionRun::Steps::collectPressure(int row, int column)
{
    // The display's ticks until two conversions came after the pressure
    // settled, as an operator waits for the number to stand still; the
    // collection takes the last.
    static constexpr int tickMs = 300;
    // At most 20 ticks of 300 ms, so about 6 s for two fresh conversions; with conversions on
    // ticks 3 and 5 the loop stops after tick 5.
    static constexpr int maxTicks = 20;
    int fresh = 0;
    for (int tick = 0; tick < maxTicks && fresh < 2; ++tick) {
        // Sets the sentinel before each tick so a changed value shows that this tick brought a
        // conversion.
        PADC_NOW_ = INT_MIN;
        s_.clock.sleepMs(tickMs);
        flow_.acquisition().tick();
        if (PADC_NOW_ != INT_MIN)
            ++fresh;
    }
    if (fresh < 2)
        return Failure{fromMessages(QStringLiteral("no pressure conversion came from the chip"))};
    // A reading at the end of the converter's range says the signal is
    // clipped: a fit through it would be wrong everywhere.
    static constexpr qint32 converterEnd = (1 << 23) - 1;
    // (1 << 23) − 1 is 8388607; readings of 8388607 and above or −8388607 and below fail the
    // point.
    if (PADC_NOW_ >= converterEnd || PADC_NOW_ <= -converterEnd)
        return Failure{QStringLiteral("the pressure conversion is at the end of its range (%1): the gain is too high "
                                      "for the sensor")
                           .arg(PADC_NOW_)};
    flow_.acquisition().collectPressure(row, column);
    // The collection must have put exactly the decimal text of the last conversion into the table,
    // otherwise the point fails.
    if (view_.text(element(Text_temp(row), column)) != QString::number(PADC_NOW_))
        return Failure{fromMessages(QStringLiteral("the pressure reading was not collected"))};
    return std::nullopt;
}

// ---- step 8 and after ----

std::optional<Failure> ProductionRun::Steps::computeAndWrite()
{
    using R = coefficients::ComputeAndWrite::Result;
    coefficients::ComputeAndWriteInput input;
    // The setup is read back from the view's controls that the earlier stages filled, as the
    // window's compute-and-write would read them.
    input.setup = coefficients::setupFromControls(view_);
    const coefficients::PointTableFromSetup table = coefficients::pointTableFromSetup(input.setup);
    input.table = table.table;
    input.readingsPresent = table.readingsPresent;
    input.target = outputType(recipe_.target);
    input.DAC_HI_OUT = DAC_HI_OUT_;
    const R result = computeAndWrite_.run(input);
    // NotBurned leaves the board as WorkingRegistersOnly; the default branch covers every other
    // result that is not Done.
    switch (result) {
    case R::Done: break;
    case R::NotBurned:
        return Failure{fromMessages(QStringLiteral("the coefficients are written but the EEPROM burn did not finish"))};
    case R::NotWritten:
        return Failure{fromMessages(QStringLiteral("a coefficient write was refused; nothing was burned"))};
    default: return Failure{fromMessages(QStringLiteral("the coefficients could not be computed"))};
    }
    // Burned is set only after a Done result.
    result_.record.board = BoardState::Burned;
    // The calibration record counts only when a record repository was given; its refusal fails the
    // stage with the repository's error.
    if (s_.records && !computeAndWrite_.recordStored())
        return Failure{QStringLiteral("the calibration record was not stored: %1").arg(s_.records->lastError())};
    return std::nullopt;
}

std::optional<Failure> ProductionRun::Steps::releaseAndPowerCycle()
{
    // Compute-and-write's burn has released the chip; the release takes the
    // board's supply away, and powering it again loads what was burned.
    flow_.release().release();
    s_.link.Comm_Send(cmd::PowerOff, 500);
    s_.clock.sleepMs(500);
    return powerOnInTarget();
}

std::optional<Failure> ProductionRun::Steps::verify()
{
    const verification::OutputRange range{recipe_.low, recipe_.high};
    // The meter reads volts or milliamps over the recipe's range.
    const verification::MeterTarget meter = isVoltage(recipe_.target) ? verification::MeterTarget::voltage(range)
                                                                      : verification::MeterTarget::current(range);
    verification_.emplace(s_.link, s_.clock, meter, verification::Stability{}, recipe_.tolerancePercent);
    const verification::PointPlan plan{recipe_.verificationPoints, recipe_.hysteresis};
    // Moves the pressure for each plan step and logs the controller's problem when it cannot; the
    // measured fraction or nothing goes back to the verification.
    const auto reference = [this](const verification::PointPlan::Step &step) -> std::optional<double> {
        const auto at = bringPressureTo(step.fraction);
        if (!at)
            s_.log.line(QStringLiteral("verify"), s_.pressure.problem());
        return at;
    };
    const auto steps = plan.steps();
    for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
        // A step that is not Recorded ends the stage; the reason prefers the verification's own
        // problem, else the pressure controller's, and the points taken so far are kept for the
        // record.
        if (verification_->take(plan, i, reference) != verification::VerificationRun::Outcome::Recorded) {
            const QString why =
                verification_->lastProblem().isEmpty() ? s_.pressure.problem() : verification_->lastProblem();
            result_.points = verification_->points();
            return Failure{QStringLiteral("verification at %1 %: %2").arg(steps[i].fraction * 100.0).arg(why)};
        }
        // The last point is the one this step just took.
        const auto points = verification_->points();
        const verification::Point &p = points.back();
        advance(QStringLiteral("verify %1 %: ideal %2, reading %3, error %4 % of span")
                    .arg(p.fraction * 100.0, 0, 'f', 2)
                    .arg(p.ideal, 0, 'f', 4)
                    .arg(p.reading, 0, 'f', 4)
                    .arg(p.errorPercent, 0, 'f', 4));
    }
    result_.points = verification_->points();
    // The summary is set only after every step was recorded; run(), keepVerification and
    // writeCertificate read it.
    result_.summary = verification_->summary();
    s_.log.line(QStringLiteral("verify"),
                QStringLiteral("largest error %1 % of span, tolerance %2 %: %3")
                    .arg(result_.summary->largestErrorPercent, 0, 'f', 4)
                    .arg(recipe_.tolerancePercent)
                    .arg(result_.summary->passed ? QStringLiteral("PASS") : QStringLiteral("FAIL")));
    return std::nullopt;
}

std::optional<Failure> ProductionRun::Steps::keepVerification()
{
    const QString unit = isVoltage(recipe_.target) ? QStringLiteral("V") : QStringLiteral("mA");
    // Without a verification store nothing is kept and the stage passes.
    if (s_.storeVerification) {
        records::VerificationRecord r;
        r.chipId = computeAndWrite_.ChipID();
        // This record's time is in UTC, while the certificate and file names use local time.
        r.takenAt = QDateTime::currentDateTimeUtc();
        r.program = s_.programName;
        r.programVersion = s_.programVersion;
        r.adapterVersion = adapterVersion_;
        r.target = targetWord(recipe_.target);
        r.rangeLow = recipe_.low;
        r.rangeHigh = recipe_.high;
        r.tolerancePercent = recipe_.tolerancePercent;
        // The points are kept as the same CSV text the certificate stage writes to file.
        r.points = QString::fromUtf8(verification::tableCsv(result_.points, unit));
        r.largestErrorPercent = result_.summary->largestErrorPercent;
        r.hysteresisPercent = result_.summary->hysteresisPercent;
        r.passed = result_.summary->passed;
        QString why;
        if (!s_.storeVerification(r, &why))
            return Failure{QStringLiteral("the verification was not kept: %1").arg(why)};
    }
    return std::nullopt;
}

std::optional<Failure> ProductionRun::Steps::writeCertificate()
{
    const QString unit = isVoltage(recipe_.target) ? QStringLiteral("V") : QStringLiteral("mA");
    const QDateTime now = QDateTime::currentDateTime();
    // The CSV and the PDF share one base name in the certificates folder, ChipID then local date
    // and time.
    const QString base = QDir(recipe_.certificates)
                             .filePath(QStringLiteral("%1-%2").arg(computeAndWrite_.ChipID(),
                                                                   now.toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    if (!QDir().mkpath(recipe_.certificates))
        return Failure{QStringLiteral("the certificate folder %1 cannot be made").arg(recipe_.certificates)};
    result_.csvPath = base + QStringLiteral(".csv");
    QFile csv(result_.csvPath);
    const QByteArray table = verification::tableCsv(result_.points, unit);
    // Opening, a short write or a failed flush each fail the stage with the file's path.
    if (!csv.open(QIODevice::WriteOnly | QIODevice::Truncate) || csv.write(table) != table.size() || !csv.flush())
        return Failure{QStringLiteral("cannot write %1").arg(result_.csvPath)};

    verification::CertificateData d;
    d.boardName = s_.programName;
    d.chipId = computeAndWrite_.ChipID();
    d.takenAt = now;
    d.program = s_.program;
    d.adapterVersion = adapterVersion_;
    // The range with its unit, for example 4-20mA.
    d.target = QStringLiteral("%1-%2%3").arg(recipe_.low).arg(recipe_.high).arg(unit);
    d.unit = unit;
    // The calibration summary also goes into the result for the caller.
    d.calibration = verification::calibrationSummary(&computeAndWrite_, &flow_.dacCalibration(), unit);
    result_.calibration = d.calibration;
    d.points = result_.points;
    d.summary = *result_.summary;
    d.tolerancePercent = recipe_.tolerancePercent;
    d.operatorName = recipe_.operatorName;
    d.benchName = recipe_.benchName;
    result_.certificatePath = base + QStringLiteral(".pdf");
    // The PDF path is kept in the result even when writing it fails.
    if (!verification::writeCertificatePdf(result_.certificatePath, d))
        return Failure{QStringLiteral("cannot write %1").arg(result_.certificatePath)};
    s_.log.line(QStringLiteral("files"), QStringLiteral("%1, %2").arg(result_.certificatePath, result_.csvPath));
    return std::nullopt;
}

std::optional<double> ProductionRun::Steps::bringPressureTo(double fraction)
{
    // The time spent bringing the pressure counts as reference time in the time book, when one is
    // given.
    RunTimeBook::ReferenceWait waiting(s_.timeBook);
    return s_.pressure.bringTo(fraction);
}

void ProductionRun::Steps::releaseAfterFailure()
{
    // Out of command mode for good and the supply off; a chip that does not
    // answer is left to the power-off, which also ends its command mode.
    s_.log.line(QStringLiteral("release"), QStringLiteral("releasing the board"));
    // A chip that cannot be released is left to the power-off, which also ends its command mode.
    if (!flow_.release().release())
        s_.link.Comm_Send(cmd::PowerOff, 500);
}

// The services are taken by value and kept for each run.
ProductionRun::ProductionRun(const Recipe &recipe, RunServices services) : recipe_(recipe), services_(services) {}
ProductionRun::~ProductionRun() = default;

// Every exchange on the link is logged with its timing and, when a time book is given, its
// duration is added to it.
RunResult ProductionRun::run()
{
    RunLog &log = services_.log;
    RunTimeBook *book = services_.timeBook;
    Clock &clock = services_.clock;
    // The time book watches the link for the whole run.
    if (book)
        book->watch(services_.link);
    services_.link.setExchangeObserver(
        [&log, book, &clock](const QString &command, const QString &reply, qint64 startedMs) {
            log.exchange(command, reply, startedMs);
            if (book)
                book->addExchange(clock.nowMs() - startedMs);
        });
    // A fresh Steps per run, so each run starts from a new chip image, view and workflow state.
    Steps steps(recipe_, services_);
    RunResult result = steps.run();
    // The observer is removed before returning, since it refers to this run's log and clock.
    services_.link.setExchangeObserver({});
    return result;
}

} // namespace rx::production
