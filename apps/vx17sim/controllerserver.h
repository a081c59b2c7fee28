#pragma once

#include "ptyendpoint.h"
#include "sim/simscpi.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <optional>

// Serves a simulated SCPI instrument (the pressure controller, the
// temperature chamber), one line at a time, on a pseudo-terminal of its own
// and, when asked, on a loopback TCP port (any number of clients, each with
// its own line buffer).
class ControllerServer : public QObject {
    Q_OBJECT
public:
    // How often the instrument moves the bench on its own while nobody asks:
    // the adapter's meters see the pressure or temperature move in real time.
    static constexpr int motionIntervalMs = 20;

    // answer: one line in, the reply line or nothing out; update: catches the instrument up to now.
    ControllerServer(rx::sim::SimScpiDevice::Answer answer, std::function<void()> update, PtyEndpoint &pty,
                     QObject *parent = nullptr);

    // Listens on 127.0.0.1:port, 0 for any free port; false when it cannot, `why` says why.
    bool listen(quint16 port, QString *why);
    quint16 tcpPort() const { return tcp_.serverPort(); }

private:
    void onPtyReadable();
    void onNewConnection();
    QByteArray answer(rx::sim::SimLineSplitter &lines, const QByteArray &bytes);

    rx::sim::SimScpiDevice::Answer answer_;
    std::function<void()> update_;
    PtyEndpoint &pty_;
    QSocketNotifier notifier_;
    rx::sim::SimLineSplitter ptyLines_;
    QTcpServer tcp_;
    QTimer motion_;
};
