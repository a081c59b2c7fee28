#pragma once

#include <QString>

#include <functional>

class QIODevice;

namespace rx {
class AdapterLink;
class Clock;
} // namespace rx

namespace rx::controller {
class ScpiTransport;
}

namespace rx::production {

// The log of one run: a line per event with the wall-clock time stamp and
// the run's own time since it started (the bench's clock, which is virtual
// in tests). Every adapter exchange of the link it is attached to is a line.
class RunLog {
public:
    // `out` may be null: lines then go only to the listener.
    RunLog(QIODevice *out, Clock &clock);

    // kind: a short word in a column of its own ("step", "adapter", "controller"...).
    void line(const QString &kind, const QString &text);
    void attachTo(AdapterLink &link);
    // One adapter exchange, as the link's observer hears it.
    void exchange(const QString &command, const QString &reply, qint64 startedMs);
    // Every line to and from an instrument (kind "controller", "chamber").
    void attachTo(controller::ScpiTransport &line, const QString &kind);
    // Hears every line as written (the terminal shows failures).
    void setListener(std::function<void(const QString &line)> listener) { listener_ = std::move(listener); }
    // Whether every line so far reached the file.
    bool intact() const { return intact_; }

private:
    QIODevice *out_;
    Clock &clock_;
    qint64 startMs_;
    bool intact_ = true;
    std::function<void(const QString &)> listener_;
};

} // namespace rx::production
