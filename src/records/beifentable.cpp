/*
 * Builds the record table's column list once, in table order. Each entry pairs a column name and
 * kind with getter and setter closures that turn one record field into a QVariant and back. The
 * helpers capture a pointer to a member, or an index into an array member, so each column reads
 * and writes the same field. beifenColumns holds the list in a function-local static that is built
 * on the first call.
 */
#include "records/beifentable.h"

namespace rx::records {

namespace {

using Record = CalibrationRecord;

BeifenColumn textColumn(const QString &name, QString Record::*field)
{
    // Plain columns are never optional; a null variant writes a null string through toString.
    return {name, ColumnKind::Text, false, [field](const Record &r) { return QVariant(r.*field); },
            [field](Record &r, const QVariant &v) { r.*field = v.toString(); }};
}

BeifenColumn integerColumn(const QString &name, int Record::*field)
{
    // toInt yields 0 for a cell that is null or not a number.
    return {name, ColumnKind::Integer, false, [field](const Record &r) { return QVariant(r.*field); },
            [field](Record &r, const QVariant &v) { r.*field = v.toInt(); }};
}

BeifenColumn booleanColumn(const QString &name, bool Record::*field)
{
    return {name, ColumnKind::Boolean, false, [field](const Record &r) { return QVariant(r.*field); },
            [field](Record &r, const QVariant &v) { r.*field = v.toBool(); }};
}

BeifenColumn outputTypeColumn()
{
    return {QStringLiteral("输出类型"), ColumnKind::Integer, true,
            [](const Record &r) { return r.outputType ? QVariant(static_cast<int>(*r.outputType)) : QVariant(); },
            [](Record &r, const QVariant &v) {
                // A null cell unsets the type. A number outside the known range also unsets it,
                // through outputTypeFromValue.
                r.outputType = v.isNull() ? std::nullopt : outputTypeFromValue(v.toInt());
            }};
}

BeifenColumn eepromColumn()
{
    return {QStringLiteral("EEPROM"), ColumnKind::Text, true,
            [](const Record &r) { return r.eeprom ? QVariant(*r.eeprom) : QVariant(); },
            [](Record &r, const QVariant &v) {
                // A null cell leaves the backup unset; any other cell is kept as its text.
                r.eeprom = v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
            }};
}

// Indexed columns are named from a stem and the index digit. `cell` picks
// the field from a const or a mutable record alike.
template <typename Cell> BeifenColumn indexedColumn(const QString &stem, std::size_t n, Cell cell)
{
    // The name is the stem followed by the index: stem P_ADC1_ and n 2 give P_ADC1_2. The cell
    // lambda returns a reference, so the same lambda serves the getter on a const record and the
    // setter on a mutable one.
    return {stem + QString::number(n), ColumnKind::Text, false, [cell](const Record &r) { return QVariant(cell(r)); },
            [cell](Record &r, const QVariant &v) { cell(r) = v.toString(); }};
}

template <std::size_t N>
void addIndexed(std::vector<BeifenColumn> &columns, const QString &stem, std::array<QString, N> Record::*field)
{
    // One column is added per array element, numbered from 0, with N taken from the array type.
    for (std::size_t n = 0; n < N; ++n)
        columns.push_back(indexedColumn(
            stem, n, [ field, n ](auto &r) -> auto & { return (r.*field)[n]; }));
}

void addReadingRow(std::vector<BeifenColumn> &columns, std::size_t row)
{
    const QString stem = QStringLiteral("P_ADC%1_").arg(row);
    // Each reading row always gets four columns, indices 0 to 3, regardless of how many pressure
    // points are in use.
    for (std::size_t n = 0; n < 4; ++n)
        columns.push_back(indexedColumn(
            stem, n, [ row, n ](auto &r) -> auto & { return r.pressureReadings[row][n]; }));
}

std::vector<BeifenColumn> buildColumns()
{
    std::vector<BeifenColumn> c;
    c.push_back(outputTypeColumn());
    c.push_back(textColumn(QStringLiteral("电压输出低"), &Record::voltageLow));
    c.push_back(textColumn(QStringLiteral("电压输出高"), &Record::voltageHigh));
    c.push_back(textColumn(QStringLiteral("电流输出低"), &Record::currentLow));
    c.push_back(textColumn(QStringLiteral("电流输出高"), &Record::currentHigh));
    c.push_back(integerColumn(QStringLiteral("温度点数"), &Record::temperaturePointsPosition));
    c.push_back(integerColumn(QStringLiteral("压力点数"), &Record::pressurePointsPosition));
    addIndexed(c, QStringLiteral("压力标准值"), &Record::pressureStandards);
    // Rows 0 to 2 give P_ADC0_0 through P_ADC2_3, twelve columns in all, placed between the
    // pressure and temperature standards.
    for (std::size_t row = 0; row < 3; ++row)
        addReadingRow(c, row);
    addIndexed(c, QStringLiteral("温度标准值"), &Record::temperatureStandards);
    addIndexed(c, QStringLiteral("温度ADC"), &Record::temperatureReadings);
    c.push_back(booleanColumn(QStringLiteral("SENSOR_I"), &Record::constantCurrent));
    c.push_back(booleanColumn(QStringLiteral("SENSOR_V"), &Record::constantVoltage));
    c.push_back(integerColumn(QStringLiteral("REF"), &Record::referencePosition));
    c.push_back(integerColumn(QStringLiteral("IEXC1"), &Record::excitation1Position));
    c.push_back(integerColumn(QStringLiteral("IEXC2"), &Record::excitation2Position));
    c.push_back(integerColumn(QStringLiteral("P_PGA"), &Record::pressureGainPosition));
    c.push_back(integerColumn(QStringLiteral("P_OSR"), &Record::pressureRatePosition));
    c.push_back(integerColumn(QStringLiteral("TEMP_SEL"), &Record::temperatureSourcePosition));
    c.push_back(integerColumn(QStringLiteral("T_PGA"), &Record::temperatureGainPosition));
    c.push_back(integerColumn(QStringLiteral("T_OSR"), &Record::temperatureRatePosition));
    c.push_back(integerColumn(QStringLiteral("H_LAMP"), &Record::highClampPosition));
    c.push_back(integerColumn(QStringLiteral("L_LAMP"), &Record::lowClampPosition));
    c.push_back(eepromColumn());
    return c;
}

} // namespace

const std::vector<BeifenColumn> &beifenColumns()
{
    // The list is built on the first call and initialized once even under concurrent first calls,
    // by the language's rule for local statics. Callers share it by reference.
    static const std::vector<BeifenColumn> columns = buildColumns();
    return columns;
}

} // namespace rx::records
