#pragma once

#include "common/statussink.h"

#include <QString>

namespace rx::shell {

// The link and the connector are built before the window whose status bar
// shows their texts; they report here and the window attaches itself.
class StatusRelay final : public StatusSink {
public:
    void attach(StatusSink *target) { target_ = target; }
    void showStatus(const QString &text) override
    {
        last_ = text;
        if (target_)
            target_->showStatus(text);
    }
    const QString &last() const { return last_; }

private:
    StatusSink *target_ = nullptr;
    QString last_;
};

} // namespace rx::shell
