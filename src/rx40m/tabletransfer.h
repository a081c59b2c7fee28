#pragma once

#include "boardwindow/boardsession.h"
#include "boardwindow/itemwrites.h"

#include <QStringList>

#include <vector>

namespace rx::rx40m {

using boardwindow::BoardSession;
class Acquisition;
class DataTable;
class ItemWrites;

// Moving the data table between the window and the board: read all, apply
// the hardware settings (the bytes at 0-5), and write all with the save.
class TableTransfer {
public:
    TableTransfer(BoardSession &session, DataTable &table, Acquisition &acquisition)
        : s_(session), table_(table), acquisition_(acquisition)
    {
    }

    // The items read all fills after item 0, in its order, with their read types.
    struct ReadStep {
        int address;
        const char *type;
    };
    static const std::vector<ReadStep> &readOrder();
    // The items write all sends after the three setting words, in its order.
    static const std::vector<ReadStep> &writeOrder();
    // Every item write all takes from the table (item 0 is the type code).
    static std::vector<int> writtenItems();

    // True when every item was read.
    bool Command_rx9k_rd_Click();
    // True when the settings were written and saved.
    bool Command4_Click();
    // True when every item was written and saved.
    bool Command_rx9k_wr_Click();

    // The items of the last read all that came back as "Err".
    const QStringList &unreadItems() const { return unread_; }

private:
    bool writeSettingWords(boardwindow::ItemWrites &writes, int &progress);
    void failWrite(boardwindow::ItemWrites &writes);

    BoardSession &s_;
    DataTable &table_;
    Acquisition &acquisition_;
    QStringList unread_;
};

} // namespace rx::rx40m
