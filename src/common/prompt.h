#pragma once

#include <QString>
#include <QStringList>

namespace rx {

// Messages that need the operator's acknowledgement: a modal box with one
// button in the window, answered and logged when running headless.
class Prompt {
public:
    virtual ~Prompt() = default;
    virtual void message(const QString &text) = 0;
};

// Records every message instead of showing it (tests, command line).
class RecordingPrompt final : public Prompt {
public:
    void message(const QString &text) override { messages << text; }
    QStringList messages;
};

} // namespace rx
