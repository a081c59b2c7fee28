#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rx {
class OperatorView;
}

namespace rx::rx9k {

// One item of the RX-9K window's data table: its box index, the board
// address it lives at, how it is read and written, and how it is shown.
struct ItemRow {
    int index;
    int address;
    const char *readType;
    const char *writeType;
    double scale; // the board holds the shown value × scale
    int decimals; // shown with this many decimals after a read; -1: as read
    const char *caption;
};

inline constexpr int itemCount = 40;
inline constexpr int maxPoints = 5;

// Item indexes the operations use by name.
namespace item {
inline constexpr int productType = 0; // high 4 bits of address 0
inline constexpr int calibrationZero = 4;
inline constexpr int calibrationFull = 5;
inline constexpr int dacLow = 7;
inline constexpr int dacMid = 8;
inline constexpr int dacHigh = 9;
inline constexpr int pointCount = 10;
inline constexpr int firstStandard = 11;
inline constexpr int firstCollected = 16;
inline constexpr int limiting = 26;
inline constexpr int lowLimit = 27;
inline constexpr int highLimit = 28;
inline constexpr int rawAtZero = 36;
inline constexpr int rawAtFull = 37;
} // namespace item

// Live items on the board.
namespace live {
inline constexpr int rawAdc = 77;
inline constexpr int normalised = 106;
} // namespace live

// The window's data table: the item boxes (Text_9k_data, by index) and the
// lists that stand for items. Setting an item runs the table's rules as a
// change of the box does in the window.
class Rx9kTable {
public:
    explicit Rx9kTable(OperatorView &view) : view_(view) {}

    // Every item in index order (address 0's packed pair as index 0).
    static const std::vector<ItemRow> &items();
    static const ItemRow &row(int index);
    // "DA_L(7)": how messages name an item, by board address.
    static QString nameAtAddress(int address);

    QString text(int index) const;
    double number(int index) const;
    std::optional<double> exactNumber(int index) const;
    void set(int index, const QString &text);
    void boxChanged(int index);
    void listChosen(const QString &list);
    void applyPointCount();
    // The standard values spread over the calibration range (items 4 and 5).
    void spreadStandards();
    // The current-source list: the low four bits of address 0.
    int sourcePosition() const;
    void setSourcePosition(int position);
    // The item indexes whose boxes hold no number.
    QStringList itemsWithoutNumber(const std::vector<int> &indexes) const;

    // Presets: the lists of a pressure or a temperature board; nothing is sent.
    void Command2_Click();
    void Command3_Click();

    void fillLists();

private:
    void choose(const QString &list, int position);

    OperatorView &view_;
};

} // namespace rx::rx9k
