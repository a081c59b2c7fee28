#pragma once

#include <QString>

namespace rx::boardwindow {

struct BoardSession;

// Writes to the board that stop at the first refusal: a reply of "Err" (or
// none) is a failed write, and the caller reports which item it was instead
// of going on to save.
class ItemWrites {
public:
    explicit ItemWrites(BoardSession &session) : s_(session) {}

    // RX9K_DAT_WR of the item at `address`; false when the board did not take it.
    bool write(int address, const QString &value, const QString &type);
    // The same, naming the item `what` should it fail (packed items).
    bool writeNamed(int address, const QString &value, const QString &type, const QString &what);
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

} // namespace rx::boardwindow
