/*
 * Reads every table item from the board into the window's boxes and writes them back again.
 * Address 0 packs the product type and the current-source position into one byte. A read stops
 * acquisition, connects, decodes address 0 and then reads each item row through shown(),
 * collecting failed items in unread_ for finishReadAll. A write first refuses boxes without a
 * number, then connects and writes the packed byte. It then writes each row through ItemWrites,
 * stops at the first failure and saves only when every write succeeded.
 */
#include "rx9k/rx9ktransfer.h"

#include "board/boardaccess.h"
#include "boardwindow/connection.h"
#include "boardwindow/itemwrites.h"
#include "boardwindow/outputsteps.h"
#include "boardwindow/tablesteps.h"
#include "common/clock.h"
#include "link/commands.h"
#include "rx9k/rx9kacquisition.h"
#include "rx9k/rx9kconnection.h"
#include "rx9k/rx9kcontrols.h"
#include "rx9k/rx9ktable.h"
#include "rx9k/rx9ktexts.h"
#include "view/operatorview.h"

#include <vector>

namespace rx::rx9k {

namespace {

// Each item read advances the bar by readProgressStep, so a read-all bar fills after 117 / 3 = 39
// reads; a write-all bar starts at progressStart and advances by one per write.
constexpr int readProgressMaximum = 117;
constexpr int readProgressStep = 3;
constexpr int writeProgressMaximum = 45;
constexpr int progressStart = 4;

// A read counts as failed when the board answered with the link's error reply or with nothing at
// all.
bool failed(const QString &read)
{
    return read == cmd::Err || read.isEmpty();
}

// A read as its box shows it: scaled down and formatted where the table says so.
QString shown(const ItemRow &row, const QString &read)
{
    // Failed reads pass through unchanged, so the box shows the failure text. Scale 1 with
    // negative decimals means the raw read is shown. Example: read "12345", scale 100, decimals 2
    // gives "123.45".
    if (failed(read) || (row.scale == 1 && row.decimals < 0))
        return read;
    return QString::number(read.toDouble() / row.scale, 'f', std::max(0, row.decimals));
}

// A box as the board takes it: scaled up where the table says so.
QString written(const ItemRow &row, const QString &box)
{
    // Example: box " 1.5" with scale 1000 becomes "1500.0000". With scale 1 the box text goes out
    // as typed, spaces included.
    if (row.scale == 1)
        return box;
    return QString::number(box.trimmed().toDouble() * row.scale, 'f', 4);
}

} // namespace

bool Rx9kTransfer::Command_rx9k_rd_Click()
{
    OperatorView &v = s_.view;
    v.showStatus(text::readingAll);
    // Acquisition is switched off first, so no sampling runs while the table is read.
    if (acquisition_.isOn())
        acquisition_.switchOff();
    if (!boardwindow::connectBoard(s_, connection()))
        return false;

    v.setText(control::Text_AMP, text::dashes);
    v.setProgressMaximum(readProgressMaximum);
    v.setControlEnabled(control::Command_rx9k_rd, false);

    // The list is reset on each read-all, so unreadItems() names only this pass's failures.
    unread_.clear();
    // Address 0 holds the product type (high four bits) and the current source (low four).
    const QString packed = s_.board.RX_9K_RD(0, QStringLiteral("U8"));
    if (failed(packed)) {
        unread_ << text::typeUnread; // the previous type and source stay
    } else {
        // Example: a read of 53 gives product type 53 / 16 = 3 and source position 53 % 16 = 5.
        const int value = packed.toInt();
        table_.set(item::productType, QString::number(value / 16));
        table_.setSourcePosition(value % 16);
    }
    int progress = 0;
    for (const ItemRow &row : Rx9kTable::items()) {
        // The product type already came from the high bits of address 0.
        if (row.index == item::productType)
            continue;
        const QString read = s_.board.RX_9K_RD(row.address, QString::fromLatin1(row.readType));
        if (failed(read))
            unread_ << QStringLiteral("%1(%2)").arg(QString::fromUtf8(row.caption)).arg(row.index);
        // A failed read is still put in the box; shown() leaves its text unchanged.
        table_.set(row.index, shown(row, read));
        progress += readProgressStep;
        v.setProgressValue(progress);
    }

    return boardwindow::finishReadAll(s_, unread_);
}

bool Rx9kTransfer::Command_rx9k_wr_Click()
{
    OperatorView &v = s_.view;
    s_.clock.sleepMs(10);
    std::vector<int> all;
    for (const ItemRow &row : Rx9kTable::items())
        all.push_back(row.index);
    // Every item is checked before connecting, so one box without a number stops the whole write.
    if (boardwindow::refuseItemsWithoutNumber(s_, table_.itemsWithoutNumber(all)))
        return false;
    v.showStatus(text::writingAll);
    if (!boardwindow::connectBoard(s_, connection()))
        return false;

    v.setControlEnabled(control::Command_rx9k_wr, false);
    v.setText(control::Text_AMP, text::dashes);
    v.setProgressMaximum(writeProgressMaximum);
    int progress = progressStart;
    v.setProgressValue(progress);

    boardwindow::ItemWrites writes(s_);
    // Example: type 3 and source position 5 pack as 3 * 16 + 5 = 53. The cast drops any fraction
    // of the stored type.
    const int packed = static_cast<int>(table_.number(item::productType)) * 16 + table_.sourcePosition();
    // The name joins address 0's item name with the current-source caption, so a failure report
    // names both values.
    bool ok = writes.writeNamed(0, QString::number(packed), QStringLiteral("U8"),
                                Rx9kTable::nameAtAddress(0) + QStringLiteral("/恒流源值"));
    if (ok)
        v.setProgressValue(++progress);
    for (const ItemRow &row : Rx9kTable::items()) {
        // After a failed write the remaining rows are not written.
        if (!ok)
            break;
        if (row.index == item::productType)
            continue;
        ok = writes.write(row.address, written(row, table_.text(row.index)), QString::fromLatin1(row.writeType));
        if (ok)
            v.setProgressValue(++progress);
    }
    if (ok) {
        // The bar is cleared before saving.
        v.setProgressValue(0);
        ok = writes.save();
    }
    // This runs whether the writes succeeded or not, before the button is enabled again.
    boardwindow::leaveAcquisitionAfterWriteAll(s_, control::Text1_gyh);
    v.setControlEnabled(control::Command_rx9k_wr, true);
    if (!ok) {
        v.setProgressValue(0);
        writes.reportFailure();
        return false;
    }
    v.showStatus(text::writeAllDone);
    s_.clock.sleepMs(100);
    return true;
}

} // namespace rx::rx9k
