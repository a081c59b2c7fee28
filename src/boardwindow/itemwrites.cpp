/*
 * Writes board items and the save through BoardAccess, recording the name of a refused write in
 * failedItem_ so reportFailure can name it. A later failure on the same object overwrites the
 * earlier name.
 */
#include "boardwindow/itemwrites.h"

#include "board/boardaccess.h"
#include "boardwindow/boardsession.h"
#include "boardwindow/boardtexts.h"
#include "link/commands.h"
#include "view/operatorview.h"

namespace rx::boardwindow {

bool ItemWrites::accepted(const QString &reply)
{
    // An empty reply counts as a refusal, just like Err.
    return !reply.isEmpty() && reply != cmd::Err;
}

bool ItemWrites::write(int address, const QString &value, const QString &type)
{
    // Without an itemName function the bare address is the name, e.g. address 40 is reported as
    // "40".
    return writeNamed(address, value, type, s_.itemName ? s_.itemName(address) : QString::number(address));
}

bool ItemWrites::writeNamed(int address, const QString &value, const QString &type, const QString &what)
{
    if (accepted(s_.board.RX9K_DAT_WR(address, value, type)))
        return true;
    failedItem_ = what;
    return false;
}

bool ItemWrites::save()
{
    // The save is judged by RX_9K_CMD's boolean result, not by a reply text.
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

} // namespace rx::boardwindow
