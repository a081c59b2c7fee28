#pragma once

#include "boardwindow/boardsession.h"

#include <QStringList>

namespace rx::rx9k {

using boardwindow::BoardSession;
class Rx9kAcquisition;
class Rx9kTable;

// Read all and write all of the RX-9K window: the whole data table between
// the boxes and the board, address 0 packing the product type with the
// current-source setting.
class Rx9kTransfer {
public:
    Rx9kTransfer(BoardSession &session, Rx9kTable &table, Rx9kAcquisition &acquisition)
        : s_(session), table_(table), acquisition_(acquisition)
    {
    }

    // True when every item was read.
    bool Command_rx9k_rd_Click();
    // True when every item was written and saved.
    bool Command_rx9k_wr_Click();

    const QStringList &unreadItems() const { return unread_; }

private:
    BoardSession &s_;
    Rx9kTable &table_;
    Rx9kAcquisition &acquisition_;
    QStringList unread_;
};

} // namespace rx::rx9k
