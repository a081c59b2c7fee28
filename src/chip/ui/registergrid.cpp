/*
 * Builds the RAM frame on tab 3. It holds a 17 by 17 table whose inner 16 by 16 cells mirror
 * ram_image addresses 0x00–0xFF, the Text2 byte editor, four buttons and a context menu that
 * writes the selected byte to the chip. Command_ram_bg_Click copies the image into the cells with
 * their colours, and Command_genxin_ram_Click copies the cells back. A cell click stores its
 * address in selected_, which Text2_Change and the menu entries then use. Mouse presses reach
 * MSFlexGrid2_MouseDown through an event filter on the grid's viewport.
 */
#include "chip/ui/registergrid.h"

#include "chip/owiaccess.h"
#include "chip/registercommands.h"
#include "chip/registermap.h"
#include "shell/controls.h"
#include "shell/designgrid.h"
#include "shell/frmtest.h"

#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>

namespace rx::chip::ui {

using namespace shell::controls;

namespace {
// The grid's designed sizes are in twips; the screen has 15 twips a pixel.
constexpr double twipsPerPixel = 15.0;
// 68 twips is about 4.5 pixels and 84 twips is 5.6 pixels; only the start-up cell split takes them
// off the grid's size.
constexpr double startWidthMargin = 68 / twipsPerPixel;
constexpr double startHeightMargin = 84 / twipsPerPixel;

// Upper-case hex without padding: 5 gives "5" and 0xAB gives "AB". The header row uses it for the
// digits 0–F, and the refresh uses it for cell texts.
QString hexByte(int value)
{
    return QString::number(value, 16).toUpper();
}
} // namespace

std::optional<std::uint8_t> cellByte(const QString &text)
{
    bool ok = false;
    // Surrounding blanks are ignored, so " 1F " reads as 31. A failed parse such as "zz" gives 0
    // rather than no value, so only a value above FF, such as "1FF" (511), is refused.
    const uint value = text.trimmed().toUInt(&ok, 16);
    if (!ok)
        return 0;
    if (value > 0xFF)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

std::optional<QColor> RegisterGrid::background(int address)
{
    // The red check comes first, so an EEPROM-backed 0x85 or 0x86 shows red, not yellow.
    if (isEepromBacked(address))
        return QColor(Qt::red);
    if (address == 0x85 || address == 0x86)
        return QColor(Qt::yellow);
    return std::nullopt;
}

std::optional<QColor> RegisterGrid::foreground(int address)
{
    // Text colour is chosen apart from the background, so one address can carry both colours.
    const bool marked = address == 0x82 || (address >= 0xCF && address <= 0xD6) || address == 0xD8 || address == 0xD9;
    if (marked)
        return QColor(Qt::yellow);
    return std::nullopt;
}

RegisterGrid::RegisterGrid(shell::frmTest &window) : QObject(&window), window_(window)
{
    const QRect area = shell::design::registerGridArea;
    auto *ram = frame(window.page(3), QStringLiteral("Frame_ram"), QStringLiteral("RAM"), area);
    // The grid is 16 pixels narrower than the frame, 8 on each side, which matches its x of 8.
    const int inner = area.width() - 16;

    // Every cell gets an item here, so later item(row, column) calls within 0–16 always find one.
    grid_ = new QTableWidget(cells, cells, ram);
    grid_->setObjectName(QStringLiteral("MSFlexGrid2"));
    grid_->setGeometry(8, 24, inner, 486);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    // fitCells sizes the cells; the headers' font-dependent minimum must not
    // widen them past the grid.
    grid_->horizontalHeader()->setMinimumSectionSize(1);
    grid_->verticalHeader()->setMinimumSectionSize(1);
    // There are no scrollbars and no in-place editing: fitCells makes all 17 rows and columns fit,
    // and bytes change only through Text2.
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFocusPolicy(Qt::NoFocus);
    for (int r = 0; r < cells; ++r) {
        for (int c = 0; c < cells; ++c) {
            auto *item = new QTableWidgetItem(QStringLiteral("00"));
            item->setTextAlignment(Qt::AlignCenter);
            grid_->setItem(r, c, item);
        }
    }
    writeHeaders();
    // Kept as a plain pointer so eventFilter can compare against it.
    viewport_ = grid_->viewport();
    viewport_->installEventFilter(this);

    label(ram, QStringLiteral("Label_Text2"), QStringLiteral("数据:"), QRect(8, 518, 50, 30));
    Text2 = text(ram, QStringLiteral("Text2"), QRect(62, 518, 100, 30));
    // Two hexadecimal digits at most: a value above FF cannot be typed.
    Text2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,2}")), Text2));
    // textEdited fires only on user edits, not on setText, so MSFlexGrid2_Click filling Text2 does
    // not write back into the cell or the image.
    connect(Text2, &QLineEdit::textEdited, this, &RegisterGrid::Text2_Change);

    // Four buttons with 8-pixel gaps share the inner width. With inner 600, bw = (600 − 24) / 4 =
    // 144, and the buttons start at x 8, 160, 312 and 464.
    const int bw = (inner - 24) / 4;
    const std::pair<const char *, const char *> buttons[] = {{"Command_ram_bg", "更新表格"},
                                                             {"Command_genxin_ram", "更新内存"},
                                                             {"Command_ram_xuxiang", "更新选项"},
                                                             {"Command_ram_wr", "下载数据"}};
    for (int i = 0; i < 4; ++i)
        button(ram, QString::fromLatin1(buttons[i].first), QString::fromUtf8(buttons[i].second),
               QRect(8 + i * (bw + 8), 558, bw, 34));
    connect(window.control<QPushButton>(QStringLiteral("Command_ram_bg")), &QPushButton::clicked, this,
            &RegisterGrid::Command_ram_bg_Click);
    connect(window.control<QPushButton>(QStringLiteral("Command_genxin_ram")), &QPushButton::clicked, this,
            &RegisterGrid::Command_genxin_ram_Click);

    menu_ = new QMenu(QStringLiteral("选择操作方式"), grid_);
    menu_->setObjectName(QStringLiteral("Menu_ram"));
    QAction *write = menu_->addAction(QStringLiteral("写此字节数据"));
    write->setObjectName(QStringLiteral("WR_RAM(0)"));
    QAction *read = menu_->addAction(QStringLiteral("读此字节数据"));
    read->setObjectName(QStringLiteral("RD_RAM"));
    // The read entry exists but is hidden, so the menu shows only the write entry.
    read->setVisible(false);
    connect(write, &QAction::triggered, this, &RegisterGrid::WR_RAM_Click);
    connect(read, &QAction::triggered, this, &RegisterGrid::RD_RAM_Click);

    connect(grid_, &QTableWidget::cellClicked, this, &RegisterGrid::MSFlexGrid2_Click);
    // currentCellChanged reports the cell being left as the previous one. MSFlexGrid2_LeaveCell
    // ignores the −1 sent when no cell was current.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int, int, int previousRow, int previousColumn) {
        MSFlexGrid2_LeaveCell(previousRow, previousColumn);
    });
    // Every later layout pass applies the resize rule; the start-up rule runs once, below.
    connect(&window, &shell::frmTest::layoutApplied, this, [this] { fitCells(false); });
    fitCells(true);
}

void RegisterGrid::writeHeaders()
{
    // The top row shows 0–F and the left column shows each row's base address in four hex digits.
    // For example, row 16 gives 16·15 = 240, shown as "00F0".
    grid_->item(0, 0)->setText(QStringLiteral("Addr"));
    for (int i = 1; i < cells; ++i) {
        grid_->item(0, i)->setText(hexByte(i - 1));
        grid_->item(i, 0)->setText(QStringLiteral("%1").arg(16 * (i - 1), 4, 16, QLatin1Char('0')).toUpper());
    }
    // Header cells take the palette's button brush and keep only the enabled flag, so they cannot
    // be selected or edited.
    const QBrush fixed = grid_->palette().button();
    for (int i = 0; i < cells; ++i) {
        for (QTableWidgetItem *item : {grid_->item(0, i), grid_->item(i, 0)}) {
            item->setBackground(fixed);
            item->setFlags(Qt::ItemIsEnabled);
        }
    }
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c)
            grid_->item(r, c)->setTextAlignment(Qt::AlignCenter);
}

void RegisterGrid::fitCells(bool atStartUp)
{
    const double w = grid_->width(), h = grid_->height();
    // Start-up splits the size, less the twip margins, over 17.5 cells; later passes split it over
    // 17.18. A 600-pixel-wide grid after a resize gives column = 600 / 17.18 ≈ 34.9.
    const double column = atStartUp ? (w - startWidthMargin) / (cells + 0.5) : w / (cells + 0.18);
    const double row = atStartUp ? (h - startHeightMargin) / (cells + 0.5) : h / (cells + 0.18);
    // The header column must show "00F0" whole; the byte columns share the rest.
    const double header = std::max(column, grid_->fontMetrics().horizontalAdvance(QStringLiteral("00F0")) + 12.0);
    // The header's extra width comes out of the byte columns, so the total stays column·17. With
    // column 34.9 and a header of 42, each byte column is (593.7 − 42) / 16 ≈ 34.5.
    const double byteColumn = (column * cells - header) / (cells - 1);
    grid_->setColumnWidth(0, static_cast<int>(std::lround(header)));
    for (int i = 0; i < cells; ++i) {
        if (i > 0)
            grid_->setColumnWidth(i, static_cast<int>(std::lround(byteColumn)));
        grid_->setRowHeight(i, static_cast<int>(std::lround(row)));
    }
    // A resize rewrites the header texts and brushes; at start-up the constructor has just written
    // them.
    if (!atStartUp)
        writeHeaders();
}

void RegisterGrid::Command_ram_bg_Click()
{
    const RamImage &image = window_.state().ram_image;
    // Address a sits at row a/16 + 1, column a%16 + 1, the inverse of addressOf. For example, 0x85
    // is at row 9, column 6.
    for (int address = 0; address <= 0xFF; ++address) {
        QTableWidgetItem *item = grid_->item(address / 16 + 1, address % 16 + 1);
        item->setText(hexByte(image.at(address)));
        const auto back = background(address);
        const auto fore = foreground(address);
        // An empty QVariant clears the role, so an address without a colour reports false from
        // hasExplicitColours after the refresh.
        item->setData(Qt::BackgroundRole, back ? QVariant(QBrush(*back)) : QVariant());
        item->setData(Qt::ForegroundRole, fore ? QVariant(QBrush(*fore)) : QVariant());
    }
    grid_->viewport()->update();
}

void RegisterGrid::Command_genxin_ram_Click()
{
    RamImage &image = window_.state().ram_image;
    for (int address = 0; address <= 0xFF; ++address) {
        // Edits are refused above FF, so every cell holds a byte.
        if (const auto byte = cellByte(grid_->item(address / 16 + 1, address % 16 + 1)->text()))
            image.set(address, *byte);
    }
    grid_->viewport()->update();
}

bool RegisterGrid::hasExplicitColours(int row, int column) const
{
    const QTableWidgetItem *item = grid_->item(row, column);
    // True when either role holds a value. The refresh sets these only for coloured addresses, and
    // paintCell sets both.
    return item && (item->data(Qt::BackgroundRole).isValid() || item->data(Qt::ForegroundRole).isValid());
}

void RegisterGrid::paintCell(int row, int column, const QColor &back, const QColor &text)
{
    QTableWidgetItem *item = grid_->item(row, column);
    item->setBackground(back);
    item->setForeground(text);
}

void RegisterGrid::MSFlexGrid2_Click(int row, int column)
{
    // Clicks on the header row or column select nothing.
    if (row < 1 || column < 1)
        return;
    selected_ = addressOf(row, column);
    // The tooltip shows the address as two upper-case hex digits. Row 3, column 5 gives 16·2 + 4 =
    // 36, shown as 0X24.
    grid_->setToolTip(QStringLiteral("0X") + QStringLiteral("%1").arg(selected_, 2, 16, QLatin1Char('0')).toUpper());
    if (hasExplicitColours(row, column))
        paintCell(row, column, Qt::blue, Qt::white);
    // setText does not fire textEdited. selectAll lets the next keystrokes replace the shown byte.
    Text2->setText(grid_->item(row, column)->text());
    Text2->selectAll();
}

void RegisterGrid::MSFlexGrid2_MouseDown(int row, int column, Qt::MouseButton button)
{
    // Focus moves to Text2 on any press, even one outside the cells, where row and column are −1.
    Text2->setFocus();
    if (row >= 1 && column >= 1 && hasExplicitColours(row, column))
        paintCell(row, column, Qt::white, Qt::blue);
    if (button == Qt::RightButton && row >= 1 && column >= 1) {
        // The menu acts on the cell it was opened on.
        grid_->setCurrentCell(row, column);
        // Right presses are consumed by the filter, so the table emits no click of its own; the
        // click handling runs directly instead.
        MSFlexGrid2_Click(row, column);
        menu_->popup(QCursor::pos());
    }
}

void RegisterGrid::MSFlexGrid2_LeaveCell(int row, int column)
{
    if (row < 1 || column < 1)
        return;
    if (!hasExplicitColours(row, column))
        paintCell(row, column, Qt::white, Qt::blue);
}

void RegisterGrid::Text2_Change()
{
    // selected_ stays 0 until a cell is clicked, so edits made before any click go to address
    // 0x00.
    QTableWidgetItem *cell = grid_->item(selected_ / 16 + 1, selected_ % 16 + 1);
    const auto byte = cellByte(Text2->text());
    if (!byte) {
        // Not a byte: the cell and the image keep their value.
        Text2->setText(cell->text());
        return;
    }
    // The text is stored upper-cased as typed, so "a" shows as "A", not "0A"; the image gets the
    // parsed value.
    cell->setText(Text2->text().toUpper());
    window_.state().ram_image.set(selected_, *byte);
}

void RegisterGrid::WR_RAM_Click()
{
    // Each menu action builds its own OwiAccess over the link and the image, and acts on
    // selected_, the cell the menu was opened on.
    OwiAccess owi(window_.services().link, window_.state().ram_image);
    RegisterCommands(owi, window_.services().prompt).writeRegister(selected_);
}

void RegisterGrid::RD_RAM_Click()
{
    OwiAccess owi(window_.services().link, window_.state().ram_image);
    RegisterCommands(owi, window_.services().prompt).readRegister(selected_);
}

bool RegisterGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by the pointer kept at start-up: the filter also sees the
    // viewport's events while the window tears the grid down, when the grid
    // can no longer be asked for its viewport.
    if (watched == viewport_ && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // indexAt gives row and column −1 for a press outside the cells; the handler's bounds
        // checks skip those.
        const QModelIndex index = grid_->indexAt(mouse->position().toPoint());
        MSFlexGrid2_MouseDown(index.row(), index.column(), mouse->button());
        // Right presses stop here, so the table does not move its current cell. Left presses go on
        // and end in cellClicked.
        if (mouse->button() == Qt::RightButton)
            return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace rx::chip::ui
