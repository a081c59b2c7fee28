#pragma once

#include "common/prompt.h"

#include <QString>

namespace rx::shell {

// The operator's acknowledgement: a modal box with one button over the active window.
class MessageBoxPrompt final : public Prompt {
public:
    explicit MessageBoxPrompt(QString title) : title_(std::move(title)) {}
    void message(const QString &text) override;

private:
    QString title_;
};

} // namespace rx::shell
