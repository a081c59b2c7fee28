/*
 * Maps each catalogue control kind to the Qt class that a window object must cast to, so tests can
 * check a window's controls against its catalogue.
 */
#pragma once

#include "shell/guardedtimer.h"
#include "view/controlnames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace rx::testsupport {

// Whether a window's object is the kind of control a catalogue names.
inline bool isOfKind(QObject *object, control::Kind kind)
{
    using control::Kind;
    switch (kind) {
    // QCheckBox and QRadioButton also derive from QAbstractButton, so they are excluded to keep
    // them from counting as plain buttons.
    case Kind::Button:
        return qobject_cast<QAbstractButton *>(object) && !qobject_cast<QCheckBox *>(object)
               && !qobject_cast<QRadioButton *>(object);
    case Kind::TextBox: return qobject_cast<QLineEdit *>(object);
    case Kind::List: return qobject_cast<QComboBox *>(object);
    case Kind::CheckBox: return qobject_cast<QCheckBox *>(object);
    case Kind::OptionButton: return qobject_cast<QRadioButton *>(object);
    case Kind::Frame: return qobject_cast<QGroupBox *>(object);
    case Kind::Label: return qobject_cast<QLabel *>(object);
    case Kind::Timer: return qobject_cast<shell::GuardedTimer *>(object);
    case Kind::Grid: return qobject_cast<QTableWidget *>(object);
    case Kind::ProgressBar: return qobject_cast<QProgressBar *>(object);
    }
    // Reached only for a kind value outside the listed enumerators.
    return false;
}

} // namespace rx::testsupport
