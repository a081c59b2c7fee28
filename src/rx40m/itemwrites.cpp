/*
 * Wraps the board's item writes and its save command so that each call reports whether the board
 * took it. On a refusal, the name of the item is kept for reportFailure, which shows it both in
 * the status line and as a message.
 */
#include "rx40m/itemwrites.h"

#include "board/boardaccess.h"
#include "link/commands.h"
#include "rx40m/boardsession.h"
#include "rx40m/datatable.h"
#include "rx40m/rx40mtexts.h"
#include "view/operatorview.h"

namespace rx::rx40m {

bool ItemWrites::accepted(const QString &reply)
{
    // An empty reply counts as a refusal just like cmd::Err, so a board that answers nothing never
    // passes.
    return !reply.isEmpty() && reply != cmd::Err;
}

bool ItemWrites::write(int address, const QString &value, const QString &type)
{
    if (accepted(s_.board.RX9K_DAT_WR(address, value, type)))
        return true;
    failedItem_ = DataTable::itemName(address);
    return false;
}

bool ItemWrites::writeWord(int address, double value, const QString &what)
{
    if (accepted(s_.board.RX9K_DAT_WR(address, QString::number(value, 'f', 0), QStringLiteral("U16"))))
        return true;
    failedItem_ = what;
    return false;
}

bool ItemWrites::save()
{
    if (s_.board.RX_9K_CMD(board::command::save))
        return true;
    failedItem_ = QStringLiteral("保存(51)");
    return false;
}

void ItemWrites::reportFailure()
{
    const QString report = text::writeFailed(failedItem_);
    s_.view.showStatus(report);
    s_.view.showMessage(report);
}

} // namespace rx::rx40m
