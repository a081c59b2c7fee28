#pragma once

class QWidget;

namespace rx::shell {

// A step's state is its button's background: the normal face (not done or
// reset), green (done) or red (failed). Skins colour the states through the
// button's "stepState" property, so every skin shows them the same way.
enum class StepState { Face, Done, Failed };

void setStepState(QWidget *button, StepState state);
StepState stepState(const QWidget *button);

} // namespace rx::shell
