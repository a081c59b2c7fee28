/*
 * Carries out operator-view calls by control name. Each call finds a named descendant of the
 * surface's control area, picks what to do by the widget's type, and reports a name it cannot find
 * through control::reportUnknown. The Surface bundles how to reach the window: its control area,
 * status text, progress bar, prompt and guard. A view can be built on a frmTest or on functions
 * given directly. The calls that set text, values or entries run inside a Changing scope, so
 * changing_ is above zero while the view makes those changes.
 */
#include "shell/windowoperatorview.h"

#include "shell/frmtest.h"
#include "shell/guardedtimer.h"
#include "shell/stepstate.h"
#include "view/controlnames.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace rx::shell {

namespace {

// Counts the view's own changes while it makes them.
class Changing {
public:
    // Raises the count when made and lowers it when destroyed, so nested changes and early returns
    // keep it balanced.
    explicit Changing(int &depth) : depth_(depth) { ++depth_; }
    ~Changing() { --depth_; }
    Changing(const Changing &) = delete;
    Changing &operator=(const Changing &) = delete;

private:
    int &depth_;
};

} // namespace

WindowOperatorView::WindowOperatorView(Surface surface) : surface_(std::move(surface)) {}

// Every function reaches the window at call time through a reference, so the window must outlive
// the view.
WindowOperatorView::WindowOperatorView(frmTest &window)
    : WindowOperatorView(Surface{[&window] { return window.clientArea(); },
                                 [&window](const QString &text) { window.showStatus(text); },
                                 [&window] { return window.statusText(); }, [&window] { return window.progressBar(); },
                                 &window.services().prompt, &window.guard()})
{
}

template <class T> T *WindowOperatorView::find(const QString &name, const char *what) const
{
    QWidget *area = surface_.controls();
    // findChild searches all descendants, not only direct children; with no area, every lookup is
    // reported as unknown.
    T *found = area ? area->findChild<T *>(name) : nullptr;
    if (!found)
        control::reportUnknown(name, what);
    return found;
}

QString WindowOperatorView::text(const QString &control) const
{
    // The checks run from the most specific type to QAbstractButton, so a check box gives its
    // caption; a type not listed gives an empty text.
    QWidget *w = find<QWidget>(control, "text");
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *list = qobject_cast<QComboBox *>(w))
        return list->currentText();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    if (auto *frame = qobject_cast<QGroupBox *>(w))
        return frame->title();
    return {};
}

void WindowOperatorView::setText(const QString &control, const QString &text)
{
    // The scope covers the lookup too, so the whole call counts as the view's own change.
    Changing changing(changing_);
    QWidget *w = find<QWidget>(control, "setText");
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        edit->setText(text);
        // Shows the start of a long text rather than its end.
        edit->setCursorPosition(0);
    } else if (auto *list = qobject_cast<QComboBox *>(w)) {
        if (list->isEditable())
            list->setEditText(text);
        else
            list->setCurrentIndex(list->findText(text));
    } else if (auto *label = qobject_cast<QLabel *>(w)) {
        label->setText(text);
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        button->setText(text);
    } else if (w) {
        // A missing control was already reported by find; this reports a found one of a type
        // without text.
        control::reportUnknown(control, "setText on a control without text");
    }
}

QString WindowOperatorView::toolTip(const QString &control) const
{
    QWidget *w = find<QWidget>(control, "toolTip");
    return w ? w->toolTip() : QString();
}

void WindowOperatorView::setToolTip(const QString &control, const QString &tip)
{
    if (QWidget *w = find<QWidget>(control, "setToolTip"))
        w->setToolTip(tip);
}

int WindowOperatorView::value(const QString &control) const
{
    QWidget *w = find<QWidget>(control, "value");
    if (auto *list = qobject_cast<QComboBox *>(w))
        return list->currentIndex();
    if (auto *bar = qobject_cast<QProgressBar *>(w))
        return bar->value();
    // A plain push button is not checkable and falls through to -1, as an unknown control does.
    if (auto *button = qobject_cast<QAbstractButton *>(w); button && button->isCheckable())
        return button->isChecked() ? 1 : 0;
    return -1;
}

void WindowOperatorView::setValue(const QString &control, int value)
{
    Changing changing(changing_);
    QWidget *w = find<QWidget>(control, "setValue");
    if (auto *list = qobject_cast<QComboBox *>(w)) {
        // An out-of-range index leaves the list as it is, while -1 clears it; e.g. 5 on a
        // four-entry list does nothing.
        if (value >= -1 && value < list->count())
            list->setCurrentIndex(value);
    } else if (auto *bar = qobject_cast<QProgressBar *>(w)) {
        bar->setValue(value);
    } else if (auto *button = qobject_cast<QAbstractButton *>(w); button && button->isCheckable()) {
        button->setChecked(value != 0);
    } else if (w) {
        control::reportUnknown(control, "setValue on a control without a value");
    }
}

int WindowOperatorView::entryCount(const QString &list) const
{
    auto *box = find<QComboBox>(list, "entryCount");
    return box ? box->count() : 0;
}

void WindowOperatorView::setEntries(const QString &list, const QStringList &entries)
{
    Changing changing(changing_);
    if (auto *box = find<QComboBox>(list, "setEntries")) {
        box->clear();
        box->addItems(entries);
        // Starts with no entry selected instead of the first one.
        box->setCurrentIndex(-1);
    }
}

ButtonFace WindowOperatorView::buttonFace(const QString &button) const
{
    QWidget *w = find<QWidget>(button, "buttonFace");
    if (!w)
        return ButtonFace::Face;
    // Done maps to green, Failed to red, and the normal face to Face.
    switch (stepState(w)) {
    case StepState::Done: return ButtonFace::Green;
    case StepState::Failed: return ButtonFace::Red;
    case StepState::Face: break;
    }
    return ButtonFace::Face;
}

void WindowOperatorView::setButtonFace(const QString &button, ButtonFace face)
{
    if (QWidget *w = find<QWidget>(button, "setButtonFace")) {
        setStepState(w, face == ButtonFace::Green ? StepState::Done
                        : face == ButtonFace::Red ? StepState::Failed
                                                  : StepState::Face);
    }
}

void WindowOperatorView::setControlEnabled(const QString &control, bool enabled)
{
    if (QWidget *w = find<QWidget>(control, "setControlEnabled"))
        w->setEnabled(enabled);
}

bool WindowOperatorView::isControlEnabled(const QString &control) const
{
    QWidget *w = find<QWidget>(control, "isControlEnabled");
    return w && w->isEnabled();
}

void WindowOperatorView::setTimerRunning(const QString &timer, bool running)
{
    // Timers are found by name under the control area, like the widgets.
    if (auto *t = find<GuardedTimer>(timer, "setTimerRunning")) {
        if (running)
            t->start();
        else
            t->stop();
    }
}

bool WindowOperatorView::isTimerRunning(const QString &timer) const
{
    auto *t = find<GuardedTimer>(timer, "isTimerRunning");
    return t && t->isEnabled();
}

void WindowOperatorView::showStatus(const QString &text)
{
    surface_.showStatus(text);
}

QString WindowOperatorView::statusText() const
{
    return surface_.statusText();
}

void WindowOperatorView::showMessage(const QString &text)
{
    surface_.prompt->message(text);
}

void WindowOperatorView::setProgressMaximum(int maximum)
{
    surface_.progressBar()->setMaximum(maximum);
}

void WindowOperatorView::setProgressValue(int value)
{
    surface_.progressBar()->setValue(value);
}

void WindowOperatorView::refreshRegisterGrid()
{
    // Without a handler set, the call does nothing.
    if (onRefreshGrid)
        onRefreshGrid();
}

void WindowOperatorView::refreshOptionPage()
{
    if (onRefreshOptionPage)
        onRefreshOptionPage();
}

void WindowOperatorView::keepResponsive()
{
    // A handler, when set, replaces the guard's pumpEvents; otherwise pending events run with the
    // guard held, and user input among them is kept for later.
    if (onKeepResponsive)
        onKeepResponsive();
    else
        surface_.guard->pumpEvents();
}

} // namespace rx::shell
