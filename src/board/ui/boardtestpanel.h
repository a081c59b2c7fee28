#pragma once

#include "board/boardaccess.h"
#include "board/boardtestactions.h"
#include "chip/owiaccess.h"

#include <QObject>

class QLineEdit;

namespace rx::shell {
class frmTest;
}

namespace rx::board {

// The main window's board test frames on tab 3: "RX-9K测试" (activation,
// release, the repeated read and its counters, the word write at 42) and
// "RX-9K的DAC测试" (direct DAC write, quick two-point DAC calibration,
// direct current write). The actions do the work; this only moves texts.
class BoardTestPanel : public QObject {
    Q_OBJECT
public:
    // Lives beside the window (not as its child) and goes before it.
    explicit BoardTestPanel(shell::frmTest &window);
    ~BoardTestPanel() override;

    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command10_Click();
    void Command11_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();

    BoardAccess &board() { return board_; }

protected:
    // The arrow keys are swallowed in Text1.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wire(const QString &button, void (BoardTestPanel::*handler)());
    QLineEdit *text(const QString &name) const;
    void countResult(const QString &result);

    shell::frmTest &window_;
    chip::OwiAccess owi_; // over the window's register image
    BoardAccess board_;
    BoardTestActions actions_;
};

} // namespace rx::board
