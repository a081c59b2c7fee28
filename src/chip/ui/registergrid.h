#pragma once

#include <QObject>
#include <QTableWidget>

#include <cstdint>
#include <optional>

class QLineEdit;
class QMenu;

namespace rx::shell {
class frmTest;
}

namespace rx::chip::ui {

// A cell text as a register byte: hexadecimal, anything that is not
// hexadecimal reads as 0; a value above FF is not a byte and is refused.
std::optional<std::uint8_t> cellByte(const QString &text);

// The register grid "RAM" on tab 3: MSFlexGrid2 shows ram_image 0x00-0xFF
// one cell per address (a header row and column around 16 x 16 cells), and
// Text2 below it edits the selected byte.
class RegisterGrid : public QObject {
    Q_OBJECT
public:
    static constexpr int cells = 17; // rows and columns, headers included

    explicit RegisterGrid(shell::frmTest &window);

    // The Click of Command_ram_bg: the image into the cells, with the colours.
    void Command_ram_bg_Click();
    // The Click of Command_genxin_ram: every cell into the image.
    void Command_genxin_ram_Click();
    // Grid events.
    void MSFlexGrid2_Click(int row, int column);
    void MSFlexGrid2_MouseDown(int row, int column, Qt::MouseButton button);
    void MSFlexGrid2_LeaveCell(int row, int column);
    void Text2_Change();
    // Context menu entries.
    void WR_RAM_Click();
    void RD_RAM_Click();

    int selectedAddress() const { return selected_; }
    QTableWidget *grid() const { return grid_; }
    QMenu *contextMenu() const { return menu_; }

    static int addressOf(int row, int column) { return 16 * (row - 1) + (column - 1); }
    // The background and text colours the refresh gives an address, if any.
    static std::optional<QColor> background(int address);
    static std::optional<QColor> foreground(int address);

    // Column widths and row heights for the grid's size: the designed rule
    // at start-up, the resize rule afterwards.
    void fitCells(bool atStartUp);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeHeaders();
    bool hasExplicitColours(int row, int column) const;
    void paintCell(int row, int column, const QColor &back, const QColor &text);

    shell::frmTest &window_;
    QTableWidget *grid_ = nullptr;
    QObject *viewport_ = nullptr; // the grid's viewport, whose mouse presses are filtered
    QLineEdit *Text2 = nullptr;
    QMenu *menu_ = nullptr;
    int selected_ = 0;
    bool showingSelection_ = false;
};

} // namespace rx::chip::ui
