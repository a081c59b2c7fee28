// The register grid MSFlexGrid2 and its edit box Text2.
#include "chipwindow.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace rx::chipuitest {
namespace {

using chip::ui::cellByte;
using chip::ui::RegisterGrid;

// The text of one cell and the byte it should give. std::nullopt means the text is refused.
struct CellCase {
    const char *text;
    std::optional<int> byte;
};

TEST(CellByte, HexadecimalBytesOnlyAndOtherTextReadsAsZero)
{
    const CellCase cases[] = {
        {"3F", 0x3F},          {"a5", 0xA5},         {"5", 5}, {"FF", 0xFF}, {"", 0}, {"ZZ", 0}, {"-1", 0},
        {"100", std::nullopt}, {"1FF", std::nullopt}};
    for (const CellCase &c : cases) {
        const auto byte = cellByte(QString::fromLatin1(c.text));
        // Converts the returned value to std::optional<int> so it can be compared with the
        // expected case.
        EXPECT_EQ(byte ? std::optional<int>(*byte) : std::nullopt, c.byte) << c.text;
    }
}

class GridOnWindow : public ::testing::Test {
protected:
    // Only starts the program. Unlike the chip-page tests, the board is not powered and the chip
    // is not put in command mode.
    void SetUp() override { ASSERT_TRUE(w.window().startUp()); }
    RegisterGrid &grid() { return w.page->grid(); }
    QLineEdit *text2() { return w.control<QLineEdit>(QStringLiteral("Text2")); }
    // Row 0 and column 0 are headers, so address 0xA5 maps to row 11, column 6.
    void select(int address) { grid().MSFlexGrid2_Click(address / 16 + 1, address % 16 + 1); }

    ChipWindow w;
};

TEST_F(GridOnWindow, HeadersAndStartUpCells)
{
    // One header row and one header column around 16 by 16 cells.
    ASSERT_EQ(w.grid()->rowCount(), 17);
    ASSERT_EQ(w.grid()->columnCount(), 17);
    EXPECT_EQ(w.grid()->item(0, 0)->text(), QStringLiteral("Addr"));
    EXPECT_EQ(w.grid()->item(0, 1)->text(), QStringLiteral("0"));
    EXPECT_EQ(w.grid()->item(0, 16)->text(), QStringLiteral("F"));
    EXPECT_EQ(w.grid()->item(1, 0)->text(), QStringLiteral("0000"));
    // Each row header is the four-digit hex address that starts the row, so row 16 starts at
    // 0x00F0.
    EXPECT_EQ(w.grid()->item(16, 0)->text(), QStringLiteral("00F0"));
    EXPECT_EQ(w.cell(0x5A)->text(), QStringLiteral("00"));
}

TEST_F(GridOnWindow, RefreshColoursTheEepromBackedAndMarkedCells)
{
    // The refresh sets the colours. Red backgrounds mark 0x80..0x84 and 0xA1..0xD9, some of those
    // cells also get a yellow foreground, and 0x85 and 0x86 get a yellow background.
    w.control(QStringLiteral("Command_ram_bg"))->click();
    struct ColourCase {
        int address;
        std::optional<QColor> back, fore;
    };
    const ColourCase cases[] = {
        {0xA1, Qt::red, std::nullopt},      {0x80, Qt::red, std::nullopt},      {0x82, Qt::red, Qt::yellow},
        {0xCF, Qt::red, Qt::yellow},        {0xD7, Qt::red, std::nullopt},      {0xD9, Qt::red, Qt::yellow},
        {0x85, Qt::yellow, std::nullopt},   {0x86, Qt::yellow, std::nullopt},   {0x87, std::nullopt, std::nullopt},
        {0xDA, std::nullopt, std::nullopt}, {0x30, std::nullopt, std::nullopt},
    };
    for (const ColourCase &c : cases) {
        // An unset role gives an invalid QVariant, which is compared as "no colour".
        const QVariant back = w.cell(c.address)->data(Qt::BackgroundRole);
        const QVariant fore = w.cell(c.address)->data(Qt::ForegroundRole);
        EXPECT_EQ(back.isValid() ? std::optional<QColor>(back.value<QBrush>().color()) : std::nullopt, c.back)
            << std::hex << c.address;
        EXPECT_EQ(fore.isValid() ? std::optional<QColor>(fore.value<QBrush>().color()) : std::nullopt, c.fore)
            << std::hex << c.address;
    }
    // At start-up the cell read "00" (see the header test). After a refresh it shows no leading
    // zero.
    EXPECT_EQ(w.cell(0x30)->text(), QStringLiteral("0")) << "no leading zero after a refresh";
}

TEST_F(GridOnWindow, ClickSelectsTheAddressAndShowsItsTextAndSelectionColours)
{
    w.image().set(0xA5, 0x3C);
    w.control(QStringLiteral("Command_ram_bg"))->click();
    grid().MSFlexGrid2_Click(11, 6);
    EXPECT_EQ(grid().selectedAddress(), 0xA5);
    // The tooltip is the address in upper-case hex, including the X.
    EXPECT_EQ(w.grid()->toolTip(), QStringLiteral("0XA5"));
    EXPECT_EQ(text2()->text(), QStringLiteral("3C"));
    EXPECT_EQ(w.cell(0xA5)->background().color(), QColor(Qt::blue));
    EXPECT_EQ(w.cell(0xA5)->foreground().color(), QColor(Qt::white));
}

TEST_F(GridOnWindow, ClickOnAStaleCellDoesNotOverwriteTheImage)
{
    w.image().set(0x40, 0x12); // changed elsewhere, grid not refreshed
    select(0x40);
    // Selecting a cell must not copy its outdated text back into the image.
    EXPECT_EQ(w.image().at(0x40), 0x12);
}

TEST_F(GridOnWindow, TypingIntoText2EditsCellAndImageButNotTheChip)
{
    select(0x30);
    text2()->clear();
    QTest::keyClicks(text2(), QStringLiteral("3f"));
    EXPECT_EQ(w.image().at(0x30), 0x3F);
    EXPECT_EQ(w.cell(0x30)->text(), QStringLiteral("3F"));
    // Typing changes only the local image and the grid. No write command starting with OWIW may
    // reach the link.
    EXPECT_TRUE(w.rig.log().filter(QStringLiteral("OWIW")).isEmpty());
}

TEST_F(GridOnWindow, Text2RefusesAValueThatIsNotAByte)
{
    select(0x31);
    text2()->clear();
    QTest::keyClicks(text2(), QStringLiteral("1FF"));
    // The third digit would make 0x1FF, which is more than a byte, so it is dropped and the box
    // keeps "1F".
    EXPECT_EQ(text2()->text(), QStringLiteral("1F"));
    EXPECT_EQ(w.image().at(0x31), 0x1F);
    QTest::keyClicks(text2(), QStringLiteral("G"));
    EXPECT_EQ(w.image().at(0x31), 0x1F) << "not hexadecimal: refused as typed";
}

TEST_F(GridOnWindow, StoreRightAfterStartUpClearsTheImage)
{
    for (int a = 0; a <= 0xFF; a += 7)
        w.image().set(a, 0xAB);
    // The grid still holds its start-up zeros, and storing them must clear every byte set above.
    w.control(QStringLiteral("Command_genxin_ram"))->click();
    for (int a = 0; a <= 0xFF; ++a)
        ASSERT_EQ(w.image().at(a), 0) << std::hex << a;
}

TEST_F(GridOnWindow, CellsFillTheGridAfterAResize)
{
    w.window().resize(1000, 600);
    w.window().show();
    QApplication::processEvents();
    const int width = w.grid()->width();
    int total = 0;
    // The column widths must add up to between 95% and 100% of the grid's width, so the cells
    // nearly fill it without spilling over.
    for (int c = 0; c < RegisterGrid::cells; ++c)
        total += w.grid()->columnWidth(c);
    EXPECT_LE(total, width);
    EXPECT_GE(total, width * 95 / 100);
}

} // namespace
} // namespace rx::chipuitest
