/*
 * Implements the workflow's view on the main window. Each call finds its control by object name
 * through frmTest and reads or writes it by widget kind; missing names or unsuitable kinds are
 * ignored. setText, setValue and setEntries hold a Changing guard, so isChangingControls is true
 * while they run and the controller's handlers skip those changes. Button faces map onto step
 * states, and timers onto GuardedTimer. The refreshes call hooks the pages install, and the option
 * page falls back to unpacking the image on this view.
 */
#include "workflow/ui/windowworkflowview.h"

#include "chip/ramimage.h"
#include "shell/frmtest.h"
#include "shell/guardedtimer.h"
#include "shell/stepstate.h"
#include "workflow/optionpage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace rx::workflow {

namespace {

// Counts the view's own changes while it makes them.
class Changing {
public:
    // Raised on construction and lowered on destruction, on any exit path. Nested guards keep the
    // count above zero until the outermost one ends.
    explicit Changing(int &depth) : depth_(depth) { ++depth_; }
    ~Changing() { --depth_; }
    Changing(const Changing &) = delete;
    Changing &operator=(const Changing &) = delete;

private:
    // Refers to the view's counter, so a guard must not outlive the view.
    int &depth_;
};

} // namespace

WindowWorkflowView::WindowWorkflowView(shell::frmTest &window, chip::RamImage &image)
    : window_(window), image_(image)
{
}

QWidget *WindowWorkflowView::widget(const QString &name) const
{
    return window_.control<QWidget>(name);
}

QString WindowWorkflowView::text(const QString &control) const
{
    // Widget kinds are tried in order. A group box gives its title; a missing or other widget
    // gives an empty string.
    QWidget *w = widget(control);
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

void WindowWorkflowView::setText(const QString &control, const QString &text)
{
    Changing changing(changing_);
    QWidget *w = widget(control);
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        edit->setText(text);
        // The cursor is moved to the start so a long text shows from its beginning.
        edit->setCursorPosition(0);
    } else if (auto *list = qobject_cast<QComboBox *>(w)) {
        // An editable box takes the text as typed. A fixed box selects the matching entry, and a
        // text with no match gives index -1, which clears the selection.
        if (list->isEditable())
            list->setEditText(text);
        else
            list->setCurrentIndex(list->findText(text));
    } else if (auto *label = qobject_cast<QLabel *>(w)) {
        label->setText(text);
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        button->setText(text);
    }
}

int WindowWorkflowView::value(const QString &control) const
{
    QWidget *w = widget(control);
    // A list gives its index and a checkable button gives 1 or 0; anything else gives -1.
    if (auto *list = qobject_cast<QComboBox *>(w))
        return list->currentIndex();
    if (auto *button = qobject_cast<QAbstractButton *>(w); button && button->isCheckable())
        return button->isChecked() ? 1 : 0;
    return -1;
}

void WindowWorkflowView::setValue(const QString &control, int value)
{
    Changing changing(changing_);
    QWidget *w = widget(control);
    if (auto *list = qobject_cast<QComboBox *>(w)) {
        // Values outside -1..count-1 are ignored. With 3 entries, 3 leaves the selection as it
        // was, 2 selects the last entry and -1 clears it.
        if (value >= -1 && value < list->count())
            list->setCurrentIndex(value);
    } else if (auto *button = qobject_cast<QAbstractButton *>(w); button && button->isCheckable()) {
        button->setChecked(value != 0);
    }
}

int WindowWorkflowView::entryCount(const QString &list) const
{
    auto *box = window_.control<QComboBox>(list);
    return box ? box->count() : 0;
}

void WindowWorkflowView::setEntries(const QString &list, const QStringList &entries)
{
    Changing changing(changing_);
    if (auto *box = window_.control<QComboBox>(list)) {
        box->clear();
        box->addItems(entries);
        // After a refill no entry is selected; callers set the selection they want.
        box->setCurrentIndex(-1);
    }
}

ButtonFace WindowWorkflowView::buttonFace(const QString &button) const
{
    QWidget *w = widget(button);
    // A button missing from the window reads as plain.
    if (!w)
        return ButtonFace::Face;
    switch (shell::stepState(w)) {
    case shell::StepState::Done: return ButtonFace::Green;
    case shell::StepState::Failed: return ButtonFace::Red;
    case shell::StepState::Face: break;
    }
    return ButtonFace::Face;
}

void WindowWorkflowView::setButtonFace(const QString &button, ButtonFace face)
{
    if (QWidget *w = widget(button)) {
        // Green maps to Done and Red to Failed; any other face maps to the plain Face state.
        shell::setStepState(w, face == ButtonFace::Green ? shell::StepState::Done
                               : face == ButtonFace::Red ? shell::StepState::Failed
                                                         : shell::StepState::Face);
    }
}

void WindowWorkflowView::setButtonEnabled(const QString &button, bool enabled)
{
    setControlEnabled(button, enabled);
}

void WindowWorkflowView::setControlEnabled(const QString &control, bool enabled)
{
    if (QWidget *w = widget(control))
        w->setEnabled(enabled);
}

void WindowWorkflowView::setTimerRunning(const QString &timer, bool running)
{
    if (auto *t = window_.control<shell::GuardedTimer>(timer)) {
        if (running)
            t->start();
        else
            t->stop();
    }
}

bool WindowWorkflowView::isTimerRunning(const QString &timer) const
{
    auto *t = window_.control<shell::GuardedTimer>(timer);
    return t && t->isEnabled();
}

void WindowWorkflowView::showStatus(const QString &text)
{
    window_.showStatus(text);
}

void WindowWorkflowView::setProgressMaximum(int maximum)
{
    window_.progressBar()->setMaximum(maximum);
}

void WindowWorkflowView::setProgressValue(int value)
{
    window_.progressBar()->setValue(value);
}

void WindowWorkflowView::refreshRegisterGrid()
{
    if (gridRefresh)
        gridRefresh();
}

void WindowWorkflowView::refreshOptionPage()
{
    // With no hook installed, the image is unpacked onto this view's own controls.
    if (optionPageRefresh)
        optionPageRefresh();
    else
        optionpage::unpack(*this, image_);
}

void WindowWorkflowView::keepResponsive()
{
    window_.guard().pumpEvents();
}

} // namespace rx::workflow
