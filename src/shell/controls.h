#pragma once

#include <QRect>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// Makers for the windows' controls: each control gets its name, caption and
// designed place; the proportional layout scales them from there.
namespace rx::shell::controls {

// Name of element `index` of a control array, e.g. "Text_ds(2)".
QString element(const QString &base, int index);

QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption, QRect place);
QPushButton *button(QWidget *parent, const QString &name, const QString &caption, QRect place,
                    const QString &toolTip = {});
QLineEdit *text(QWidget *parent, const QString &name, QRect place, const QString &initial = {});
// A read-out in the meter colours (black, green).
QLineEdit *meterText(QWidget *parent, const QString &name, QRect place, const QString &initial = {});
QComboBox *list(QWidget *parent, const QString &name, QRect place);
QCheckBox *check(QWidget *parent, const QString &name, const QString &caption, QRect place);
QRadioButton *option(QWidget *parent, const QString &name, const QString &caption, QRect place);
// A label; unnamed labels are named after the control they describe.
QLabel *label(QWidget *parent, const QString &name, const QString &caption, QRect place, bool alignRight = true);
// The caption beside a control, named "Label_" + the control's name.
QLabel *caption(QWidget *parent, const QString &forControl, const QString &text, QRect place);

// Sets a control's font size in points, keeping the rest of its font.
void setPoints(QWidget *w, double points);

// A designed place in the window's own units.
inline QRect at(int x, int y, int w, int h)
{
    return {x, y, w, h};
}

} // namespace rx::shell::controls
