#pragma once

#include "coefficients/calibrationinputs.h"
#include "coefficients/coefficientfault.h"
#include "coefficients/gainshift.h"
#include "coefficients/tailencoding.h"
#include "records/calibrationrecord.h"
#include "view/operatortexts.h"
#include "view/operatorview.h"

#include <QString>

#include <optional>

namespace rx {
class Prompt;
}
namespace rx::chip {
class OwiAccess;
}

// Steps the coefficient writers share.
namespace rx::coefficients {

using records::OutputType;

bool isCurrentLoop(OutputType target);
// The meter timer of a target: Timer_amp for the current loop, else Timer_VOT.
QString meterTimer(OutputType target);

// Reply waits of these sequences, where they are not the register default.
namespace wait {
inline constexpr int OwiStart = 500;
inline constexpr int OwiStartAlgorithmTest = 400;
inline constexpr int ChipIdentityProbe = 400;
inline constexpr int ReadBack = 350;
inline constexpr int ScalingRead = 450;
inline constexpr int SendAct = 500;
inline constexpr int Egr = 200;
inline constexpr int ShortCommitProbe = 200;
inline constexpr int FactoryProbe = 500;
} // namespace wait

// Puts the bytes into the image and sends them with one OWI_WRITE.
void writeBlock(chip::OwiAccess &owi, const RegisterBlock &block);
// A relay read of the block's registers into the image; the reply is not examined.
void readBackBlock(chip::OwiAccess &owi, const RegisterBlock &block);

// "0.00000", never "-0.00000".
QString fiveDecimals(double value);

// The program's status texts of these sequences.
namespace text {
inline const QString &readFailed = optext::readFailed;
inline const QString writingCoefficients = QStringLiteral("系数计算完毕，正在写入数据！");
inline const QString calibrationDone = QStringLiteral("数据保存完毕，校准结束，已释放变送器。");
inline const QString &connectFailed = optext::connectFailed;
inline const QString connectFailedShort = QStringLiteral("连接失败！");
inline const QString &burnStart = optext::burnStart;
// The burn failed after every coefficient was written.
inline const QString burnFailed = QStringLiteral("烧写失败，系数已写入工作寄存器但未固化，请检查变送器后重新固化！");
// A write of the operation was answered "Err": the chip does not hold the
// computed coefficients, so nothing is burned.
inline const QString coefficientsNotWritten =
    QStringLiteral("系数写入失败，没有烧写EEPROM，请检查变送器后重新计算写入！");
// Burned and released, but the calibration record was not kept.
inline const QString recordNotStored = QStringLiteral("校准记录保存失败，系数已写入并固化，已释放变送器。");
} // namespace text

// Steps 1–7 of compute-and-write, which the algorithm test shares: probe the
// chip, check the target and the readings, choose gain shift, fine gain and
// digital offset and write them.
struct FirstStepsOptions {
    int owiStartMs = wait::OwiStart;
    bool tenVoltCounts = true; // the algorithm test does not count the 10 V target
};

enum class FirstStepsOutcome {
    Passed,
    LinkFailed, // 0x00 answered "Err": Command_XUJS red
    NoOutputMode,
    NoReadings,
    Refused, // point counts or gain search failed; cleaned up
};

struct FirstSteps {
    FirstStepsOutcome outcome = FirstStepsOutcome::LinkFailed;
    CoefficientFault fault = CoefficientFault::None;
    GainShift shift;
};

FirstSteps runFirstSteps(chip::OwiAccess &owi, OperatorView &view, Prompt &prompt, const PointTable &table,
                         bool readingsPresent, std::optional<OutputType> target, const FirstStepsOptions &options);

// Clean-up after a failed computation: 0x30 = 3, Command_XUJS enabled,
// progress 0, Timer_adc running again.
void cleanUpAfterFailedComputation(chip::OwiAccess &owi, OperatorView &view);

// Neutral range scaling into 0xB9–0xBE, with the boxes that show it.
void resetRangeScaling(chip::OwiAccess &owi, OperatorView &view);

// After the coefficients: grid and option page from the image, raw flag to
// "calibrated", Combo_odr_p_shidi to the rate of Combo_odr_p_set.
void refreshAfterCoefficients(OperatorView &view, int pressureRateIndex);

// The common end of the coefficient writers: download the option page, burn,
// re-enable Command_XUJS and report. A burn that did not finish is never
// reported as a finished calibration. When a
// write of the operation (counted since runFirstSteps) was answered "Err",
// nothing is burned and the status says the coefficients were not written.
// `recordStored` false ends the report with the record's failure, not with
// a finished calibration; the outcome still says whether it burned.
enum class BurnOutcome {
    Burned,
    NotWritten, // a write was answered "Err": nothing burned
    NotBurned,  // every write landed, the burn did not finish
};
BurnOutcome burnAndReport(chip::OwiAccess &owi, OperatorView &view, bool recordStored = true);

} // namespace rx::coefficients
