#pragma once

#include "coefficients/coefficientfault.h"
#include "coefficients/rangescaling.h"
#include "records/calibrationrecord.h"
#include "view/operatorview.h"

#include <QString>

#include <optional>

namespace rx {
class Prompt;
}
namespace rx::chip {
class OwiAccess;
}

namespace rx::coefficients {

// The output stage's full scale for a target: 24 mA for the current loop,
// 5.03 V for both 5 V targets, 11 V for the 10 V target.
double outputFullScale(records::OutputType target);

// The span of the selected target for range migration: its range ends
// (read with the leading-number rule) over its full scale.
OutputSpan targetOutputSpan(records::OutputType target, const QString &lowEnd, const QString &highEnd);

// The chip's own short EEPROM store for a few changed registers: arm
// programming (0x30 = 0x33, read back until it holds), start it (0x6A =
// 0x2E) and poll 0x6A while it reads 46. Both loops are bounded; running out
// of attempts is a failed commit. True when 0x6A finally reads 0.
class ShortCommit {
public:
    static constexpr int maxArmAttempts = 10;
    // Programming takes tens of milliseconds; this allows several seconds.
    static constexpr int maxPolls = 30;

    static bool run(chip::OwiAccess &owi, OperatorView &view, int pollPauseMs);
};

// The frame "高级功能  量程迁移和缩放": read the chip's output scaling, store a
// new one for a new range, restore the neutral one.
class RangeScalingOperations {
public:
    enum class Result {
        Done,
        NotConnected,     // 0x00 did not read "129": nothing written
        MissingRangeHigh, // HP1 empty: nothing sent
        MissingRangeLow,  // LP1 empty: nothing sent
        Refused,          // no valid scaling for these ends: nothing written, chip released
        CommitFailed,     // new values in the working registers only; chip not released
    };

    static constexpr int commitPauseNewScaling = 100;
    static constexpr int commitPauseRestore = 200;

    // The texts of the frame's range boxes, and the outputs the former
    // range's ends stand for (the selected target's range ends over its full
    // scale; a 4–20 mA loop unless told otherwise).
    struct RangeTexts {
        QString LP0, HP0, LP1, HP1;
        OutputSpan output{};
    };

    RangeScalingOperations(chip::OwiAccess &owi, OperatorView &view, Prompt &prompt)
        : owi_(owi), view_(view), prompt_(prompt)
    {
    }

    // The Click of Command_scale_read ("读取板卡数据").
    Result readScaling();
    // The Click of Command_scal_en ("计算新数据").
    Result storeNewScaling(const RangeTexts &ranges);
    // The Click of Command_fac ("恢复初始状态").
    Result restoreNeutral();

    // The scaling last read from the chip, as shown (five decimals).
    const RangeScaling &shown() const { return shown_; }
    // The scaling last stored by storeNewScaling.
    const std::optional<RangeScaling> &stored() const { return stored_; }

private:
    bool activateAndProbe(const QString &button);
    void readAndShow(int readWaitMs);
    void release();

    chip::OwiAccess &owi_;
    OperatorView &view_;
    Prompt &prompt_;
    RangeScaling shown_;
    std::optional<RangeScaling> stored_;
};

} // namespace rx::coefficients
