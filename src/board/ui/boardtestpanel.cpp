/*
 * Connects the main window's board test buttons to a BoardTestActions and moves texts between the
 * window's line edits and those actions. The actions work through a BoardAccess, which works
 * through an OwiAccess over the window's register image. Results of the repeated read go into
 * Text1 and count into Text3 or Text4. A successful DAC calibration stores its slope, offset and
 * high reading in the program state, and the current write later reads the slope and offset from
 * there.
 */
#include "board/ui/boardtestpanel.h"

#include "link/commands.h"
#include "shell/frmtest.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace rx::board {

// Members initialise in declaration order (window_, owi_, board_, actions_), which matches their
// dependencies: board_ is built over owi_ and actions_ over board_, so reordering the member
// declarations would hand over an object not yet constructed.
BoardTestPanel::BoardTestPanel(shell::frmTest &window)
    : window_(window), owi_(window.services().link, window.state().ram_image), board_(owi_),
      actions_(board_, window.services().clock)
{
    wire(QStringLiteral("Command3"), &BoardTestPanel::Command3_Click);
    wire(QStringLiteral("Command4"), &BoardTestPanel::Command4_Click);
    wire(QStringLiteral("Command5"), &BoardTestPanel::Command5_Click);
    wire(QStringLiteral("Command10"), &BoardTestPanel::Command10_Click);
    wire(QStringLiteral("Command11"), &BoardTestPanel::Command11_Click);
    wire(QStringLiteral("Command6"), &BoardTestPanel::Command6_Click);
    wire(QStringLiteral("Command7"), &BoardTestPanel::Command7_Click);
    wire(QStringLiteral("Command8"), &BoardTestPanel::Command8_Click);
    // Only the result field gets the arrow-key filter; without a Text1 no filter is installed.
    if (QLineEdit *result = text(QStringLiteral("Text1")))
        result->installEventFilter(this);
}

BoardTestPanel::~BoardTestPanel() = default;

void BoardTestPanel::wire(const QString &button, void (BoardTestPanel::*handler)())
{
    // A button the window does not have comes back null and is simply left unwired.
    if (auto *b = window_.control<QPushButton>(button))
        connect(b, &QPushButton::clicked, this, handler);
}

QLineEdit *BoardTestPanel::text(const QString &name) const
{
    return window_.control<QLineEdit>(name);
}

bool BoardTestPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        // Returning true consumes the arrow key so the field never sees it; every other event
        // takes the base class path.
        case Qt::Key_Down: return true;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void BoardTestPanel::Command3_Click()
{
    actions_.activate();
}

void BoardTestPanel::Command5_Click()
{
    actions_.release();
}

void BoardTestPanel::countResult(const QString &result)
{
    text(QStringLiteral("Text1"))->setText(result);
    // A result equal to cmd::Err counts into Text3 and any other reply into Text4; the counter's
    // new text comes from BoardTestActions::countedOnce applied to its current text.
    QLineEdit *counter = text(result == cmd::Err ? QStringLiteral("Text3") : QStringLiteral("Text4"));
    counter->setText(BoardTestActions::countedOnce(counter->text()));
}

// The one operation that lets the window run between its exchanges; user
// input stays held, so nothing starts inside the test.
void BoardTestPanel::Command4_Click()
{
    // The first callback runs between the read's exchanges; the second gets each result to show
    // and count.
    actions_.runReadTest([this] { window_.guard().pumpEvents(); },
                         [this](const QString &result) { countResult(result); });
}

void BoardTestPanel::Command10_Click()
{
    // Clearing both fields makes the next count start from empty text.
    text(QStringLiteral("Text3"))->clear();
    text(QStringLiteral("Text4"))->clear();
}

void BoardTestPanel::Command11_Click()
{
    actions_.writeWord42();
}

void BoardTestPanel::Command6_Click()
{
    actions_.writeDacDirect(text(QStringLiteral("Text6"))->text());
}

void BoardTestPanel::Command7_Click()
{
    QLineEdit *ammeter = text(QStringLiteral("Text_AMP"));
    // Each reading is shown and repainted at once, so the operator sees it while the calibration
    // still blocks; a form without Text_AMP just skips the display.
    const auto result = actions_.calibrateDac([ammeter](const QString &reading) {
        if (ammeter) {
            ammeter->setText(reading);
            ammeter->repaint();
        }
    });
    // A failed calibration keeps the last good line and high reading: the
    // coefficient computation and the current write rely on them.
    if (!result.succeeded()) {
        window_.showStatus(result.failure);
        return;
    }
    // Only a successful calibration reaches here, so the state's high reading, slope and offset
    // always come from one line; Command8 builds its line from the slope and offset.
    shell::ProgramState &state = window_.state();
    state.DAC_HI_OUT = *result.highMilliamps;
    state.BoardDacSlope = result.line->BoardDacSlope;
    state.BoardDacOffset = result.line->BoardDacOffset;
    text(QStringLiteral("Text7"))->setText(result.lowCode);
    text(QStringLiteral("Text8"))->setText(result.highCode);
}

void BoardTestPanel::Command8_Click()
{
    const shell::ProgramState &state = window_.state();
    const auto write = actions_.writeCurrent(text(QStringLiteral("Text9"))->text(),
                                             BoardDacLine{state.BoardDacSlope, state.BoardDacOffset});
    // An empty refusal means the write went ahead; otherwise the refusal text is shown through the
    // prompt service.
    if (!write.refusal.isEmpty())
        window_.services().prompt.message(write.refusal);
}

} // namespace rx::board
