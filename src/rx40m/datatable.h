#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace rx {
class OperatorView;
}

namespace rx::rx40m {

// Board data addresses of the RX-40M items the window keeps.
namespace address {
inline constexpr int productType = 0;
inline constexpr int vrefPosition = 1;
inline constexpr int pgaPosition = 2;
inline constexpr int ratePosition = 3;
inline constexpr int sourcePosition = 4;
inline constexpr int pointCount = 5;
inline constexpr std::array<int, 4> collected{6, 8, 10, 12};
inline constexpr std::array<int, 4> standard{14, 16, 18, 20};
inline constexpr std::array<int, 4> coefficients{22, 26, 30, 34};
inline constexpr int cutOff = 38;
inline constexpr int dacLow = 40;
inline constexpr int dacHigh = 42;
inline constexpr int zeroDisplay = 44;
inline constexpr int fullDisplay = 46;
inline constexpr int zeroClear = 48;
inline constexpr int calibrationZero = 51;
inline constexpr int calibrationFull = 53;
inline constexpr int gain = 60;
inline constexpr int offset = 62;
// Live items, read while acquisition runs.
inline constexpr int rawAdc = 77;
inline constexpr int outputValue = 90;
} // namespace address

// The gain item holds the factor × 10000.
inline constexpr double gainScale = 10000.0;
inline constexpr int maxPoints = 4;

// The window's data table: one text box per board item (Text_9k_data, by
// address) and the lists coupled to items 1-5. Setting an item runs the
// table's rules as a change of the box does in the window.
class DataTable {
public:
    explicit DataTable(OperatorView &view) : view_(view) {}

    QString text(int address) const;
    // The box's leading number; a text without one counts as 0.
    double number(int address) const;
    // The box's number when the whole text is one; nothing for "Err", an
    // empty box or other text.
    std::optional<double> exactNumber(int address) const;

    // Sets the box and runs the rules.
    void set(int address, const QString &text);
    // The rules after a change of the box at `address` (typed or set).
    void boxChanged(int address);
    // The operator chose an entry in one of the coupled lists.
    void listChosen(const QString &list);
    // Points 0 .. count-1 (their values and collect buttons) enabled, the rest disabled.
    void applyPointCount();
    int pointCount() const;

    // How write all and the messages name an item: its caption and address.
    static QString itemName(int address);
    // The items among `addresses` whose boxes hold no number.
    QStringList itemsWithoutNumber(const std::vector<int> &addresses) const;

    // The coupled lists' entries, in the order the window fills them.
    static QStringList vrefEntries();
    static QStringList pgaEntries();
    static QStringList rateEntries();
    static QStringList sourceEntries();
    static QStringList pointCountEntries();
    static QStringList averagingEntries();
    void fillLists();

private:
    OperatorView &view_;
};

} // namespace rx::rx40m
