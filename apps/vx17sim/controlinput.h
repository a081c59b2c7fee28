#pragma once

#include "sim/simcontrol.h"

#include <QObject>
#include <QSocketNotifier>

// Bench commands typed on standard input, one per line; replies on standard output.
class ControlInput : public QObject {
    Q_OBJECT
public:
    // A longer line is no bench command: it is dropped, not kept growing.
    static constexpr qsizetype maxLineBytes = 4096;

    ControlInput(rx::sim::SimControl &control, QObject *parent = nullptr);

signals:
    void quitRequested();
    void commandRun(const QString &line, const QString &reply);

private:
    void onReadable();

    rx::sim::SimControl &control_;
    QSocketNotifier notifier_;
    QByteArray buffer_;
    bool discarding_ = false; // inside an over-long line, up to its newline
};
