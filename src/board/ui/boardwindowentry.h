#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace rx::shell {
class frmTest;
}

namespace rx::board {

// The step-2 button that hands the program over to its board window
// (Command_RX9K); its neighbour Command9 has no action. Once the board
// window is open the main window stays hidden, and closing the board window
// ends the program.
class BoardWindowEntry : public QObject {
    Q_OBJECT
public:
    // Makes the board window, a top-level widget without parent.
    using WindowFactory = std::function<QWidget *()>;

    // Lives beside the window (not as its child) and goes before it. The
    // composition root sets the program's board window factory; without one
    // the button does nothing.
    explicit BoardWindowEntry(shell::frmTest &window);
    ~BoardWindowEntry() override;

    void setWindowFactory(WindowFactory factory) { factory_ = std::move(factory); }

    void Command_RX9K_Click();

    QWidget *boardWindow() const { return boardWindow_; }

private:
    shell::frmTest &window_;
    WindowFactory factory_;
    QPointer<QWidget> boardWindow_;
};

} // namespace rx::board
