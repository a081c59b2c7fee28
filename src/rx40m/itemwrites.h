#pragma once

#include <QString>

namespace rx::rx40m {

struct BoardSession;

// Writes to the board that stop at the first refusal: a reply of "Err" (or
// none) is a failed write, and the caller reports which item it was instead
// of going on to save.
class ItemWrites {
public:
    explicit ItemWrites(BoardSession &session) : s_(session) {}

    // RX9K_DAT_WR of one item; false when the board did not take it.
    bool write(int address, const QString &value, const QString &type);
    // The same for a word that carries two or three items (the bytes at 0-5).
    bool writeWord(int address, double value, const QString &what);
    // Command 51; false when the save was not taken.
    bool save();

    bool failed() const { return !failedItem_.isEmpty(); }
    QString failedItem() const { return failedItem_; }
    // Shows which write failed (message and status).
    void reportFailure();

    static bool accepted(const QString &reply);

private:
    BoardSession &s_;
    QString failedItem_;
};

} // namespace rx::rx40m
