#pragma once

#include "common/clock.h"
#include "ptyendpoint.h"
#include "sim/simadapter.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <deque>

// Carries bytes between the pseudo-terminal and the simulated adapter on the
// event loop, sending each reply when the adapter says it is ready.
class SimServer : public QObject {
    Q_OBJECT
public:
    SimServer(PtyEndpoint &pty, rx::sim::SimAdapter &adapter, rx::Clock &clock, bool paced, QObject *parent = nullptr);

signals:
    void requestHandled();

private:
    void onReadable();
    void sendDue();

    PtyEndpoint &pty_;
    rx::sim::SimAdapter &adapter_;
    rx::Clock &clock_;
    bool paced_;
    QSocketNotifier notifier_;
    QTimer sendTimer_;
    std::deque<rx::sim::TimedChunk> outgoing_;
};
