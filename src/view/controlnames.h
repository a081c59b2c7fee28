#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

// The names of the windows' controls and timers, in one place. Operations and
// views address controls by these names; every name here must resolve to a
// control of its kind in the window of both programs (checked by a test).
// Element k of a control array is named "Text_ds(2)" (element()).
namespace rx::control {

// What a name stands for: the control type the window builds for it.
enum class Kind { Button, TextBox, List, CheckBox, OptionButton, Frame, Label, Timer, Grid, ProgressBar };

struct Entry {
    QString name;
    Kind kind;
    int first = 0;    // a control array: elements first .. first + elements - 1,
    int elements = 0; // named element(name, k); 0 elements for a single control
    // A control array with gaps: exactly these element indices (first and
    // elements unused).
    std::vector<int> indices = {};

    bool isArray() const { return elements > 0 || !indices.empty(); }
    bool hasElement(int index) const;
};

inline QString element(const QString &base, int index)
{
    return base + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

#define RX_CONTROL(name, kind) inline const QString name = QStringLiteral(#name);
#define RX_CONTROL_ARRAY(name, kind, first, count) inline const QString name = QStringLiteral(#name);
#include "view/controlnames.def"
#undef RX_CONTROL
#undef RX_CONTROL_ARRAY

// Named elements the steps address one by one.
inline const QString Label_Q5 = element(Label_Q, 5);
// Temperature row r's pressure cells and their collect buttons (rows 0-2),
// control arrays over the pressure points.
inline QString Text_temp(int row)
{
    return QStringLiteral("Text_temp_%1").arg(row);
}
inline QString Command_padc_cj(int row)
{
    return QStringLiteral("Command_padc_cj%1").arg(row);
}

// The controls of one window, by name.
class Catalogue {
public:
    explicit Catalogue(std::vector<Entry> entries);

    // Every catalogued control, control arrays once with their elements.
    const std::vector<Entry> &entries() const { return entries_; }
    // Every concrete control name, array elements spelled out.
    std::vector<Entry> allNames() const;
    // True for a catalogued name or an element of a catalogued array.
    bool isKnown(const QString &name) const;

private:
    std::vector<Entry> entries_;
    QHash<QString, std::size_t> byName_;
};

// The main window's controls (the catalogue below).
const Catalogue &mainWindowCatalogue();

// The main window's catalogue, as most code asks it.
const std::vector<Entry> &catalogue();
std::vector<Entry> allNames();
bool isKnown(const QString &name);

// What happens when code addresses a control that does not exist: the
// handler gets the name and what was asked. By default it is reported as a
// critical message, and ends a debug build; tests make it a test failure.
using UnknownControlHandler = std::function<void(const QString &name, const char *what)>;
void setUnknownControlHandler(UnknownControlHandler handler);
void reportUnknown(const QString &name, const char *what);

} // namespace rx::control

// Timers are controls of the window too; this keeps their call sites readable.
namespace rx::timer {
using control::Timer_adc;
using control::Timer_amp;
using control::Timer_VOT;
} // namespace rx::timer
