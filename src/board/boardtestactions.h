#pragma once

#include "board/boarddacline.h"

#include <QString>

#include <functional>
#include <optional>

namespace rx {
class Clock;
}

namespace rx::board {

class BoardAccess;

// What the buttons of the board test panel do, apart from the panel: the
// activation and release, the repeated read, the direct DAC write, the quick
// two-point DAC calibration and the direct current write. The panel shows
// the results and keeps BoardDacSlope, BoardDacOffset and DAC_HI_OUT.
class BoardTestActions {
public:
    static constexpr int meterTimeoutMs = 400;
    static constexpr int settleMs = 1000;

    // Refusals and failures the panel reports.
    static inline const QString notCalibratedText = QStringLiteral("请先校准DAC，再直接写电流。");
    static inline const QString currentOutOfRangeText = QStringLiteral("该电流超出DAC的输出范围。");
    static inline const QString meterFailedText = QStringLiteral("DAC校准失败：电流读数无效。");
    static inline const QString noRiseText = QStringLiteral("DAC校准失败：输出电流不随DAC码增大。");
    static inline const QString codesOutOfRangeText = QStringLiteral("DAC校准失败：4mA或20mA超出DAC范围。");

    BoardTestActions(BoardAccess &board, Clock &clock) : board_(board), clock_(clock) {}

    // "激活" and "释放通信".
    bool activate();
    bool release();

    // The repeated read: RX-40M reads its item 44 once after 50 ms; RX-9KW
    // reads item 13 two hundred times.
    struct ReadTestPlan {
        int pauseBeforeMs = 0;
        int passes = 0;
        int address = 0;
    };
    ReadTestPlan readTestPlan() const;
    // One pass's read as "U16".
    QString readTestRead();
    // The whole test. Before every read `letEventsRun` gives the user
    // interface its turn; `onResult` gets each read's result.
    void runReadTest(const std::function<void()> &letEventsRun, const std::function<void(const QString &)> &onResult);
    // A counter text one higher (an empty or non-numeric counter counts as 0).
    static QString countedOnce(const QString &counter);

    // "写0位1": 19000 as "U16" to item 42, in program RX-40M only.
    QString writeWord42();

    // "直接写DAC": command 85, then the code high byte first at 0xF0 in
    // either program (unlike RX9K_DAC_WR on an RX-40M board).
    QString writeDacDirect(const QString &codeText);

    struct DacCalibration {
        QString lowReading;                  // I1 as shown, "0.000", or the failed reply
        QString highReading;                 // I2 likewise
        std::optional<double> highMilliamps; // the new DAC_HI_OUT, when I2 is a number
        std::optional<BoardDacLine> line;    // the new BoardDacSlope and BoardDacOffset
        QString lowCode;                     // code for 4 mA, "0"
        QString highCode;                    // code for 20 mA, "0"
        QString failure;                     // empty when the calibration succeeded

        bool succeeded() const { return line.has_value(); }
    };
    // "自动校准DAC": command 85, the two codes each measured after a settling
    // pause, the line through them, and the board left at the 20 mA code.
    // `showReading` gets each reading as it is taken.
    DacCalibration calibrateDac(const std::function<void(const QString &)> &showReading);

    struct CurrentWrite {
        QString code;    // the code written, "0"
        QString reply;   // the write's reply; empty when refused
        QString refusal; // why nothing was written
    };
    // "直接写电流": the code for the current through the last calibration
    // line; refused before any calibration and for a current the DAC word
    // cannot reach. Sends no command 85: the board is already in DAC output mode.
    CurrentWrite writeCurrent(const QString &milliampsText, const BoardDacLine &line);

    // The ammeter reply as the panel shows it: "0.000", or the reply unchanged
    // when it is not a number.
    static QString meterText(const QString &reply);

private:
    BoardAccess &board_;
    Clock &clock_;
};

} // namespace rx::board
