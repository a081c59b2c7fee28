#pragma once

#include "view/operatortexts.h"
#include "workflow/dacfit.h"
#include "workflow/outputtarget.h"
#include "workflow/workflowcontext.h"

#include <QString>

#include <optional>

namespace rx::workflow {

// Step 4, "DAC校准": drives the raw DAC to three codes, measures the board's
// output with the adapter's meter, and writes the chip's offset and gain
// words so that the nominal codes give the target's nominal outputs.
class DacCalibration {
public:
    enum class Result {
        Done,
        Unreachable,      // 0xCF read failed: button face, silent
        NoTarget,         // "请选择校准模式"
        ChipNotAnswering, // 0x00 did not read "129": button red
        MeterFailed,      // a meter reply was not a number: nothing written
        FitFailed,        // zero slope, zero gain or words out of range: nothing written
        ReadBackFailed,   // the words read back differently maxRounds times
    };

    // The whole measurement is repeated at most this often when the words
    // read back differently.
    static constexpr int maxRounds = 3;
    static constexpr int progressMaximum = 255;
    static constexpr int identityReadMs = 200;
    static constexpr int meterReadMs = 400;
    static constexpr int readBackMs = 350;

    static inline const QString &connectFailedText = optext::connectFailed;
    static inline const QString doneText = QStringLiteral("DAC校准结束，结果已写入板卡。");
    static inline const QString meterFailedText =
        QStringLiteral("DAC校准停止：表计读数无效，未写入校准结果，请检查调试器后重试！");
    static inline const QString zeroSlopeText =
        QStringLiteral("DAC校准停止：高低两点输出相同，输出不随DAC变化，未写入校准结果，请检查输出接线！");
    static inline const QString zeroGainText =
        QStringLiteral("DAC校准停止：计算出的增益为0，未写入校准结果，请检查输出接线！");
    static inline const QString outOfRangeText =
        QStringLiteral("DAC校准停止：校准结果超出芯片可调范围，未写入校准结果，请检查输出接线和输出类型！");
    static inline const QString readBackFailedText =
        QStringLiteral("DAC校准失败：校准结果回读不一致（已重复3次），请检查连接后重新校准！");

    explicit DacCalibration(WorkflowContext &context) : ctx_(context) {}

    // The Click of Command_dac_jz.
    Result run();

    // The last round's readings (M1, M2, M3) and fit, for display and tests.
    const std::optional<double> &lowReading() const { return m1_; }
    const std::optional<double> &middleReading() const { return m2_; }
    const std::optional<double> &highReading() const { return m3_; }
    const DacFit &fit() const { return fit_; }
    int rounds() const { return rounds_; }

private:
    enum class Round { Measured, Stopped };
    Round measure(OutputTarget target, Result &stop);
    void preparePoint(OutputTarget target, bool packAfterUnpack);
    std::optional<double> readMeter(OutputTarget target, int pauseMs);
    // Bit 3 of 0xA1 on what the chip holds (see TransmitterActivation).
    void setOneWireMode();
    void applyDacReference(OutputTarget target);
    bool writeAndCheckWords();
    Result fail(Result result, const QString &text);

    WorkflowContext &ctx_;
    std::optional<double> m1_, m2_, m3_;
    DacFit fit_;
    int rounds_ = 0;
};

} // namespace rx::workflow
