/*
 * Keeps a step button's state in its "stepState" dynamic property, which the style sheet's rules
 * match, and reads it back from there.
 */
#include "shell/stepstate.h"

#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace rx::shell {

namespace {
constexpr char property[] = "stepState";
}

void setStepState(QWidget *button, StepState state)
{
    if (!button)
        return;
    // Face clears the property to an empty string.
    const char *value = state == StepState::Done ? "done" : state == StepState::Failed ? "failed" : "";
    // Unchanged states skip the costly re-polish.
    if (button->property(property).toString() == QLatin1String(value))
        return;
    button->setProperty(property, QString::fromLatin1(value));
    // Style sheets read dynamic properties only when the widget is polished again.
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

StepState stepState(const QWidget *button)
{
    if (!button)
        return StepState::Face;
    // Any value other than "done" or "failed" reads as Face.
    const QString value = button->property(property).toString();
    if (value == QLatin1String("done"))
        return StepState::Done;
    if (value == QLatin1String("failed"))
        return StepState::Failed;
    return StepState::Face;
}

} // namespace rx::shell
