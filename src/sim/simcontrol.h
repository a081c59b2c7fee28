#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace rx::sim {

class SimAdapter;

// The bench's control commands, one line each ("fault nobrace 6",
// "pressure 0.5", ...). The adapter registers its own; the chip, sensor and
// boards add theirs.
class SimControl {
public:
    using Handler = std::function<QString(const QStringList &args)>;

    explicit SimControl(SimAdapter &adapter);

    void add(const QString &verb, const QString &usage, Handler handler);

    // Runs one line; returns the text to show (an error text for a bad line).
    QString run(const QString &line);
    QString help() const;

private:
    QString fault(const QStringList &args);
    void addMeterCommands();

    SimAdapter &adapter_;
    std::map<QString, std::pair<QString, Handler>> handlers_;
};

} // namespace rx::sim
