#pragma once

#include "view/operatortexts.h"
#include "view/operatorview.h"

#include <QString>

namespace rx::chip {

class OwiAccess;

// OWI_READ_ALL: reads the chip's configuration, 0x80-0xDB in groups of four,
// into the register image. The button "全读数据" runs it with mode "1";
// factory initialisation with mode "0", which keeps the image's output DAC
// correction 0xC5-0xC8.
class FullRead {
public:
    enum class Result {
        Done,
        Unreachable,      // 0xCF read failed: nothing sent, buttons back to face
        ChipNotAnswering, // 0x00 did not read "129"
        GroupFailed,      // one group failed triesPerGroup times in a row
    };

    static constexpr int firstGroup = 0x80;
    static constexpr int lastGroup = 0xD8;
    static constexpr int groupSize = 4;
    static constexpr int progressMaximum = 255;
    // A group is read at most this often before the read gives up.
    static constexpr int triesPerGroup = 3;

    static inline const QString &readFailedText = optext::readFailed;
    static inline const QString readDoneText = QStringLiteral("读取成功！");

    FullRead(OwiAccess &owi, OperatorView &view) : owi_(owi), view_(view) {}

    Result OWI_READ_ALL(const QString &mode);

    // The group that failed last (meaningful after GroupFailed).
    int failedGroup() const { return failedGroup_; }

private:
    bool readGroup(int address, bool keepDacCorrection);
    void buttonsToFace();

    OwiAccess &owi_;
    OperatorView &view_;
    int failedGroup_ = -1;
};

} // namespace rx::chip
