#pragma once

#include <QString>

namespace rx {

// Where progress and error texts go: the first panel of the window's status
// bar, or the terminal for the command line.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void showStatus(const QString &text) = 0;
};

class NullStatusSink final : public StatusSink {
public:
    void showStatus(const QString &) override {}
};

} // namespace rx
