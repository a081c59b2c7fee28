/*
 * Connects one simulated instrument to its readers. Bytes from the pseudo-terminal, or from any
 * loopback TCP client, are cut into lines, and each line goes to the answer callback. Any reply is
 * written back, ended by a newline, to the source the line came from. A timer started in the
 * constructor calls the update callback every 20 ms, so the instrument keeps moving between
 * requests.
 */
#include "controllerserver.h"

#include <QTcpSocket>

#include <memory>

ControllerServer::ControllerServer(rx::sim::SimScpiDevice::Answer answer, std::function<void()> update,
                                   PtyEndpoint &pty, QObject *parent)
    : QObject(parent), answer_(std::move(answer)), update_(std::move(update)), pty_(pty),
      notifier_(pty.fd(), QSocketNotifier::Read)
{
    // The notifier watches the master descriptor that the PtyEndpoint already holds open, so the
    // endpoint must be opened before this object is built.
    connect(&notifier_, &QSocketNotifier::activated, this, &ControllerServer::onPtyReadable);
    connect(&tcp_, &QTcpServer::newConnection, this, &ControllerServer::onNewConnection);
    connect(&motion_, &QTimer::timeout, this, [this] { update_(); });
    motion_.start(motionIntervalMs);
}

bool ControllerServer::listen(quint16 port, QString *why)
{
    // Binds to loopback only. With port 0 the system picks a free port, which tcpPort() reads back
    // afterwards.
    if (tcp_.listen(QHostAddress::LocalHost, port))
        return true;
    if (why)
        *why = tcp_.errorString();
    return false;
}

QByteArray ControllerServer::answer(rx::sim::SimLineSplitter &lines, const QByteArray &bytes)
{
    QByteArray out;
    // A line with no reply adds nothing. Several lines in one chunk give their replies joined in
    // order, so a single write carries them all.
    for (const QByteArray &line : lines.feed(bytes))
        if (const auto reply = answer_(line))
            out += *reply + '\n';
    return out;
}

void ControllerServer::onPtyReadable()
{
    // All pseudo-terminal traffic shares the one ptyLines_ splitter, so a line split across two
    // reads is still joined.
    const QByteArray out = answer(ptyLines_, pty_.readAvailable());
    if (!out.isEmpty())
        pty_.write(out, false);
}

void ControllerServer::onNewConnection()
{
    // Loops until no connection is left pending, because a single newConnection signal may stand
    // for several clients.
    while (QTcpSocket *socket = tcp_.nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Each client gets its own splitter, held by the lambda through a shared pointer, so
        // partial lines from different clients never mix.
        auto lines = std::make_shared<rx::sim::SimLineSplitter>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, lines] {
            const QByteArray out = answer(*lines, socket->readAll());
            if (!out.isEmpty())
                socket->write(out);
        });
        // On disconnection the socket deletes itself on the event loop. That ends its read
        // connection and frees the lambda and its splitter with it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}
