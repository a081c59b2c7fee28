/*
 * Makes the named Qt controls that the windows are built from, each at its designed rectangle.
 * Every maker creates the widget on its parent and names and places it through place(), then adds
 * its own defaults. The object names are how other code finds a control later, and labels made by
 * caption() follow a fixed naming pattern.
 */
#include "shell/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace rx::shell::controls {

namespace {

// The same pointer is returned with its own type, so callers keep the concrete widget class.
template <class W> W *place(W *w, const QString &name, QRect where)
{
    w->setObjectName(name);
    w->setGeometry(where);
    return w;
}

} // namespace

QString element(const QString &base, int index)
{
    // Example: element("Text_ds", 2) gives "Text_ds(2)".
    return base + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption, QRect where)
{
    return place(new QGroupBox(caption, parent), name, where);
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption, QRect where, const QString &toolTip)
{
    auto *b = place(new QPushButton(caption, parent), name, where);
    // With auto-default off, Enter does not press the button. Strong focus lets both Tab and a
    // click give it focus.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    if (!toolTip.isEmpty())
        b->setToolTip(toolTip);
    return b;
}

QLineEdit *text(QWidget *parent, const QString &name, QRect where, const QString &initial)
{
    auto *t = place(new QLineEdit(initial, parent), name, where);
    // The cursor is put at 0, so a long initial text shows its start.
    t->setCursorPosition(0);
    return t;
}

QLineEdit *meterText(QWidget *parent, const QString &name, QRect where, const QString &initial)
{
    auto *t = text(parent, name, where, initial);
    // The "display" property marks the box for the style rules.
    t->setProperty("display", QStringLiteral("meter"));
    return t;
}

QComboBox *list(QWidget *parent, const QString &name, QRect where)
{
    auto *c = place(new QComboBox(parent), name, where);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMaxVisibleItems(16);
    return c;
}

QCheckBox *check(QWidget *parent, const QString &name, const QString &caption, QRect where)
{
    return place(new QCheckBox(caption, parent), name, where);
}

QRadioButton *option(QWidget *parent, const QString &name, const QString &caption, QRect where)
{
    return place(new QRadioButton(caption, parent), name, where);
}

QLabel *label(QWidget *parent, const QString &name, const QString &caption, QRect where, bool alignRight)
{
    auto *l = place(new QLabel(caption, parent), name, where);
    // Labels are always centred vertically; alignRight picks only the horizontal side.
    l->setAlignment((alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return l;
}

QLabel *caption(QWidget *parent, const QString &forControl, const QString &text, QRect place)
{
    // Example: caption("Com", ...) makes a label named "Label_Com".
    return label(parent, QStringLiteral("Label_") + forControl, text, place);
}

void setPoints(QWidget *w, double points)
{
    QFont f = w->font();
    f.setPointSizeF(points);
    w->setFont(f);
}

} // namespace rx::shell::controls
