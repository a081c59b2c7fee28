#pragma once

#include "production/recipe.h"
#include "verification/verificationtable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace rx {
class AdapterLink;
class Clock;
} // namespace rx
namespace rx::coefficients {
class CoefficientCalculator;
}
namespace rx::records {
class RecordRepository;
struct VerificationRecord;
} // namespace rx::records

namespace rx::production {

class PressureReference;
class RunLog;
class RunTimeBook;
class TemperatureReference;

// The steps of a run, in the window's order.
enum class Stage {
    Target,          // power and target (step 2)
    Activation,      // step 3
    DacCalibration,  // step 4
    Channels,        // steps 5 and 6
    Acquisition,     // step 7 at every temperature and pressure
    ComputeAndWrite, // step 8: coefficients, calibration record and burn
    Release,         // release and power cycle
    Verification,
    Record,      // the verification entry
    Certificate, // PDF and CSV
    Done,
};
QString stageName(Stage stage);
constexpr int stageCount = static_cast<int>(Stage::Done);

// What the board holds at the end of a run.
enum class BoardState {
    Untouched,            // nothing of the calibration was written
    WorkingRegistersOnly, // settings or coefficients written, nothing burned: power-up restores the old EEPROM
    Burned,               // the coefficients are in the EEPROM
};
QString boardStateText(BoardState state);

struct RunProgress {
    Stage stage = Stage::Target;
    QString detail; // the point, or empty
    qint64 elapsedMs = 0;
    std::optional<qint64> remainingMs; // once enough is done to estimate
};

// How far a run got, as the records keep it.
struct RunRecord {
    QString chipId; // empty when the chip was never identified
    QString recipe;
    QDateTime startedAt, finishedAt;
    Stage reached = Stage::Target; // the step that failed, or Done
    bool passed = false;
    BoardState board = BoardState::Untouched;
    QString reason; // why it ended, empty when it passed
};

struct RunResult {
    RunRecord record;
    std::vector<verification::Point> points;
    std::optional<verification::Summary> summary;
    QString certificatePath, csvPath;
    QStringList calibration; // the certificate's calibration summary
    // Time the run spent, by what it was waiting for (bench clock).
    qint64 wallMs = 0;
    // With a time book: the operations' own pauses, the adapter exchanges,
    // and the waits for the controller and the chamber (reaching, settling, soaking).
    qint64 pausesMs = 0, exchangesMs = 0, referencesMs = 0;
};

// What a run works with. The run owns none of it.
struct RunServices {
    RunServices(AdapterLink &link, Clock &clock, PressureReference &pressure, TemperatureReference &temperature,
                coefficients::CoefficientCalculator &calculator, RunLog &log)
        : link(link), clock(clock), pressure(pressure), temperature(temperature), calculator(calculator), log(log)
    {
    }

    AdapterLink &link;
    Clock &clock;
    PressureReference &pressure;
    TemperatureReference &temperature;
    coefficients::CoefficientCalculator &calculator;
    RunLog &log;
    // The calibration record goes here (compute-and-write stores it); null keeps none.
    records::RecordRepository *records = nullptr;
    // The verification entry and the run's own record; each returns false
    // with a reason when it could not keep it. Unset: nothing is kept.
    std::function<bool(const records::VerificationRecord &, QString *why)> storeVerification;
    std::function<bool(const RunRecord &, QString *why)> storeRunRecord;
    std::function<void(const RunProgress &)> progress;
    // Books where the time goes; the clock above should be this book.
    RunTimeBook *timeBook = nullptr;
    // Names for the certificate.
    QString program;        // "RX-40M 1.2.0"
    QString programName;    // "RX-40M"
    QString programVersion; // "1.2.0"
};

// One unattended calibration of the board on the adapter, as a recipe says:
// every step of the window's workflow in the window's order through the
// same operations, then the verification, the records and the certificate.
// A run that fails leaves the board released, and its result says what the
// board holds.
class ProductionRun {
public:
    ProductionRun(const Recipe &recipe, RunServices services);
    ~ProductionRun();
    ProductionRun(const ProductionRun &) = delete;
    ProductionRun &operator=(const ProductionRun &) = delete;

    RunResult run();

private:
    class Steps;
    const Recipe &recipe_;
    RunServices services_;
};

} // namespace rx::production
