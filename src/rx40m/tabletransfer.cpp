/*
 * Moves the data table between the window and the board in three operations that share the
 * session, the table and acquisition. Read all fills items in a fixed order and records the names
 * of items that came back empty or as Err. Apply settings packs items 0-5 into three 16-bit words
 * and saves. Write all sends the type code, the setting words and every item of the write order,
 * then saves. Writes go through boardwindow::ItemWrites, so the first refusal stops the sequence,
 * the failure is reported and the board is left unsaved.
 */
#include "rx40m/tabletransfer.h"

#include "boardwindow/tablesteps.h"

#include "board/boardaccess.h"
#include "boardwindow/boardsession.h"
#include "boardwindow/itemwrites.h"
#include "common/clock.h"
#include "link/commands.h"
#include "rx40m/acquisition.h"
#include "rx40m/boardconnection.h"
#include "rx40m/datatable.h"
#include "rx40m/rx40mcontrols.h"
#include "rx40m/rx40mtexts.h"
#include "view/operatorview.h"

namespace rx::rx40m {

namespace {

// Read all steps the bar by 5 per item: 27 items give 135, the maximum.
constexpr int readProgressMaximum = 135;
constexpr int readProgressStep = 5;
constexpr int applyProgressMaximum = 32;
// Write all starts at 4, adds 3 for the setting words and 22 for the write order, reaching 29.
constexpr int writeProgressMaximum = 29;
constexpr int progressStart = 4;

// Err and empty replies pass through unchanged so they stay recognisable as unread; anything else
// is divided by gainScale and shown with four decimals.
QString gainText(const QString &read)
{
    if (read == cmd::Err || read.isEmpty())
        return read;
    return QString::number(read.toDouble() / gainScale, 'f', 4);
}

} // namespace

const std::vector<TableTransfer::ReadStep> &TableTransfer::readOrder()
{
    // The single-byte items 1-5 come first, then words alternating between addresses 6-12 and
    // 14-20, then the four UF items; 40 and 42 are read as U16+.
    static const std::vector<ReadStep> order{
        {1, "U8"},   {2, "U8"},   {3, "U8"},   {4, "U8"},   {5, "U8"},    {6, "U16"},   {14, "U16"},
        {8, "U16"},  {16, "U16"}, {10, "U16"}, {18, "U16"}, {12, "U16"},  {20, "U16"},  {22, "UF"},
        {26, "UF"},  {30, "UF"},  {34, "UF"},  {38, "U16"}, {40, "U16+"}, {42, "U16+"}, {44, "U16"},
        {46, "U16"}, {48, "U16"}, {51, "U16"}, {53, "U16"}, {60, "U16"},  {62, "U16"}};
    return order;
}

const std::vector<TableTransfer::ReadStep> &TableTransfer::writeOrder()
{
    // Unlike the read order, items 1-5 are absent because the setting words carry them, and 40 and
    // 42 are written as plain U16.
    static const std::vector<ReadStep> order{
        {6, "U16"},  {8, "U16"},  {10, "U16"}, {12, "U16"}, {14, "U16"}, {16, "U16"}, {18, "U16"}, {20, "U16"},
        {22, "UF"},  {26, "UF"},  {30, "UF"},  {34, "UF"},  {38, "U16"}, {40, "U16"}, {42, "U16"}, {44, "U16"},
        {46, "U16"}, {48, "U16"}, {51, "U16"}, {53, "U16"}, {60, "U16"}, {62, "U16"}};
    return order;
}

std::vector<int> TableTransfer::writtenItems()
{
    // Items 0-5 are listed separately because they travel inside the three setting words, yet each
    // of them must still hold a number.
    std::vector<int> items{1, 2, 3, 4, 5};
    for (const ReadStep &step : writeOrder())
        items.push_back(step.address);
    return items;
}

bool TableTransfer::Command_rx9k_rd_Click()
{
    OperatorView &v = s_.view;
    v.setProgressMaximum(readProgressMaximum);
    v.showStatus(text::readingAll);
    if (acquisition_.isOn())
        acquisition_.switchOff();
    if (!connectBoard(s_, Connect::ReadAll))
        return false;

    v.setText(control::Text_AMP, text::dashes);
    v.setControlEnabled(control::Command_rx9k_rd, false);
    // Item 0 is read first on its own; an Err or empty reply ends the read with the button enabled
    // again, though the reply still lands in the table.
    const QString type = s_.board.RX_9K_RD(address::productType, QStringLiteral("U8"));
    table_.set(address::productType, type);
    if (type == cmd::Err || type.isEmpty()) {
        v.showMessage(text::readFailed);
        v.setControlEnabled(control::Command_rx9k_rd, true);
        return false;
    }

    // unread_ is cleared only after item 0 was read, so a failed start keeps the previous list.
    unread_.clear();
    int progress = 0;
    for (const ReadStep &step : readOrder()) {
        const QString typeText = QString::fromLatin1(step.type);
        // U8 items and the product type use RX_9K_RD; every other type uses RX_4x_RD.
        const QString read = step.address == address::productType || typeText == QLatin1String("U8")
                                 ? s_.board.RX_9K_RD(step.address, typeText)
                                 : s_.board.RX_4x_RD(step.address, typeText);
        if (read == cmd::Err || read.isEmpty())
            unread_ << DataTable::itemName(step.address);
        // Each reply, Err included, replaces the item's text; only the gain item is rescaled
        // through gainText.
        table_.set(step.address, step.address == address::gain ? gainText(read) : read);
        progress += readProgressStep;
        v.setProgressValue(progress);
    }

    // Items that did not come back stay "Err"; write all will not send them.
    return boardwindow::finishReadAll(s_, unread_);
}

bool TableTransfer::writeSettingWords(boardwindow::ItemWrites &writes, int &progress)
{
    // Three words, with low taking 0, 2 and 4: each word is the low item plus 256 times the next
    // one, so items 0 = 3 and 1 = 1 give 259, sent as U16 and named after both items for the
    // failure report.
    for (int low = 0; low < 6; low += 2) {
        const double value = table_.number(low) + 256 * table_.number(low + 1);
        const QString what = DataTable::itemName(low) + QStringLiteral("/") + DataTable::itemName(low + 1);
        if (!writes.writeNamed(low, QString::number(value, 'f', 0), QStringLiteral("U16"), what))
            return false;
        s_.view.setProgressValue(++progress);
    }
    return true;
}

void TableTransfer::failWrite(boardwindow::ItemWrites &writes)
{
    // Nothing was saved: the board keeps its saved data after the next power-up.
    s_.board.RX_9K_CMD(board::command::release);
    s_.view.setProgressValue(0);
    writes.reportFailure();
}

bool TableTransfer::Command4_Click()
{
    OperatorView &v = s_.view;
    if (!acquisition_.requireReadAll())
        return false;
    // Only items 0-5 are checked, since only the setting words are written here.
    if (const QStringList bad = table_.itemsWithoutNumber({0, 1, 2, 3, 4, 5}); !bad.isEmpty()) {
        v.showMessage(text::itemsNotNumbers + bad.join(QStringLiteral("、")));
        return false;
    }
    v.showStatus(text::applying);
    if (!connectBoard(s_, Connect::ApplySettings))
        return false;

    v.setText(control::Text_AMP, text::dashes);
    v.setProgressMaximum(applyProgressMaximum);
    int progress = progressStart;
    v.setProgressValue(progress);
    boardwindow::ItemWrites writes(s_);
    // save runs only when all three words were accepted; either failure releases the board without
    // a save.
    if (!writeSettingWords(writes, progress) || !writes.save()) {
        failWrite(writes);
        return false;
    }
    v.setProgressValue(0);
    // After a 300 ms pause, a running acquisition is reactivated with RX40_ACT, and in bridge mode
    // Command_QY_Click runs again.
    s_.clock.sleepMs(300);
    if (acquisition_.isOn())
        s_.board.RX40_ACT();
    v.showStatus(text::applied);
    if (acquisition_.isOn() && acquisition_.inBridgeMode())
        acquisition_.Command_QY_Click();
    return true;
}

bool TableTransfer::Command_rx9k_wr_Click()
{
    OperatorView &v = s_.view;
    // fitIntoItems runs before the number check, so whatever it puts into the table is checked and
    // written as well.
    acquisition_.fitIntoItems();
    s_.clock.sleepMs(10);
    if (boardwindow::refuseItemsWithoutNumber(s_, table_.itemsWithoutNumber(writtenItems())))
        return false;
    v.showStatus(text::writingAll);
    if (!connectBoard(s_, Connect::WriteAll))
        return false;

    v.setControlEnabled(control::Command_rx9k_wr, false);
    v.setText(control::Text_AMP, text::dashes);
    v.setProgressMaximum(writeProgressMaximum);
    int progress = progressStart;
    v.setProgressValue(progress);

    boardwindow::ItemWrites writes(s_);
    // The product-type item is set to the session's typeCode before the setting words are built
    // from the table.
    table_.set(address::productType, QString::number(s_.typeCode));
    bool written = writeSettingWords(writes, progress);
    // The loop stops at the first refused write; progress rises by one per accepted item.
    for (const ReadStep &step : writeOrder()) {
        if (!written)
            break;
        const QString value = step.address == address::gain
                                  ? QString::number(table_.number(step.address) * gainScale, 'f', 4)
                                  : table_.text(step.address);
        written = writes.write(step.address, value, QString::fromLatin1(step.type));
        if (written)
            v.setProgressValue(++progress);
    }
    // Either a refused item or a refused save takes this path, with progress reset and the write
    // button enabled again.
    if (!written || !writes.save()) {
        acquisition_.leaveAfterWriteAll(); // releases the board, unsaved
        v.setProgressValue(0);
        writes.reportFailure();
        v.setControlEnabled(control::Command_rx9k_wr, true);
        return false;
    }
    v.setProgressValue(0);
    // On success, the same leave follows a 130 ms pause, then the final status and a 100 ms pause.
    s_.clock.sleepMs(130);
    acquisition_.leaveAfterWriteAll();
    v.setControlEnabled(control::Command_rx9k_wr, true);
    v.showStatus(text::writeAllDone);
    s_.clock.sleepMs(100);
    return true;
}

} // namespace rx::rx40m
