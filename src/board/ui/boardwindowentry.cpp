#include "board/ui/boardwindowentry.h"

#include "shell/frmtest.h"
#include "shell/guardedtimer.h"

#include <QPushButton>

namespace rx::board {

BoardWindowEntry::BoardWindowEntry(shell::frmTest &window) : window_(window)
{
    if (auto *b = window.control<QPushButton>(QStringLiteral("Command_RX9K")))
        connect(b, &QPushButton::clicked, this, &BoardWindowEntry::Command_RX9K_Click);
}

BoardWindowEntry::~BoardWindowEntry()
{
    // Taking the window down with the program is not the operator closing it.
    if (boardWindow_) {
        disconnect(boardWindow_.data(), nullptr, &window_, nullptr);
        delete boardWindow_.data();
    }
}

void BoardWindowEntry::Command_RX9K_Click()
{
    if (!factory_)
        return;
    if (boardWindow_) {
        boardWindow_->raise();
        boardWindow_->activateWindow();
        return;
    }
    // The board's output is a current loop: the board window reads the ammeter.
    if (auto *currentLoop = window_.control<QPushButton>(QStringLiteral("Command_dianliu")))
        currentLoop->click();
    window_.hide();

    boardWindow_ = factory_();
    boardWindow_->setAttribute(Qt::WA_DeleteOnClose);
    // From here the board window is the program.
    connect(boardWindow_.data(), &QObject::destroyed, &window_, [this] { window_.close(); });
    boardWindow_->show();

    if (auto *ammeterTimer = window_.control<shell::GuardedTimer>(QStringLiteral("Timer_amp")))
        ammeterTimer->stop();
}

} // namespace rx::board
