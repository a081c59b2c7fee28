#pragma once

#include "ptyendpoint.h"
#include "sim/simpressurecontroller.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

// Serves the simulated pressure controller, one SCPI line at a time, on a
// pseudo-terminal of its own and, when asked, on a loopback TCP port (any
// number of clients, each with its own line buffer).
class ControllerServer : public QObject {
    Q_OBJECT
public:
    // How often the pressure moves on its own while nobody asks: the
    // adapter's meters see it move in real time.
    static constexpr int motionIntervalMs = 20;

    ControllerServer(rx::sim::SimPressureController &controller, PtyEndpoint &pty, QObject *parent = nullptr);

    // Listens on 127.0.0.1:port, 0 for any free port; false when it cannot, `why` says why.
    bool listen(quint16 port, QString *why);
    quint16 tcpPort() const { return tcp_.serverPort(); }

private:
    void onPtyReadable();
    void onNewConnection();
    QByteArray answer(rx::sim::SimLineSplitter &lines, const QByteArray &bytes);

    rx::sim::SimPressureController &controller_;
    PtyEndpoint &pty_;
    QSocketNotifier notifier_;
    rx::sim::SimLineSplitter ptyLines_;
    QTcpServer tcp_;
    QTimer motion_;
};
