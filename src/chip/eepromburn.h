#pragma once

#include "view/operatortexts.h"
#include "view/operatorview.h"

#include <QString>

namespace rx::chip {

class OwiAccess;

// "数据固化": makes the chip copy its EEPROM-backed registers into its EEPROM,
// then waits for the programming to end and releases the chip.
class EepromBurn {
public:
    enum class Result {
        Done,
        Unreachable,      // 0xCF read failed: nothing shown, nothing changed
        ChipNotAnswering, // 0x00 did not read "129": button red
        NotStarted,       // "Err" to the arming or the programming write: button red
        NotFinished,      // 0x6A never read 0 within the poll bound: button red
    };

    static constexpr int pollPauseMs = 100;
    // Register 0x6A is read at most this often (at least 3 s of pauses)
    // before the burn is declared failed.
    static constexpr int maxPolls = 30;

    static inline const QString startText = optext::burnStart;
    static inline const QString &connectFailedText = optext::connectFailed;
    static inline const QString doneText = QStringLiteral("烧写完毕。");
    static inline const QString notStartedText =
        QStringLiteral("烧写失败，变送器没有确认烧写命令，EEPROM未固化，请检查变送器后重新固化！");
    static inline const QString notFinishedText =
        QStringLiteral("烧写未完成，EEPROM数据可能不完整，请检查变送器后重新固化！");

    EepromBurn(OwiAccess &owi, OperatorView &view) : owi_(owi), view_(view) {}

    // The Click of Command_EEPROM_WR.
    Result burn();

private:
    bool waitForProgramming();
    void failed(const QString &text);

    OwiAccess &owi_;
    OperatorView &view_;
};

} // namespace rx::chip
