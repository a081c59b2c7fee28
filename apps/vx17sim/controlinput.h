#pragma once

#include "sim/simcontrol.h"

#include <QObject>
#include <QSocketNotifier>

// Bench commands typed on standard input, one per line; replies on standard output.
class ControlInput : public QObject {
    Q_OBJECT
public:
    ControlInput(rx::sim::SimControl &control, QObject *parent = nullptr);

signals:
    void quitRequested();
    void commandRun(const QString &line, const QString &reply);

private:
    void onReadable();

    rx::sim::SimControl &control_;
    QSocketNotifier notifier_;
    QByteArray buffer_;
};
