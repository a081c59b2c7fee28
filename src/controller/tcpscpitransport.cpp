#include "controller/tcpscpitransport.h"

namespace rx::controller {

std::unique_ptr<TcpScpiTransport> TcpScpiTransport::connect(const QString &host, quint16 port, Clock &clock,
                                                            int connectTimeoutMs, QString *why)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(host, port);
    if (!socket->waitForConnected(std::max(1, connectTimeoutMs))) {
        if (why)
            *why = socket->errorString();
        return nullptr;
    }
    // One short line each way: send it now rather than gather it.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QString name = QStringLiteral("%1:%2").arg(host).arg(port);
    return std::unique_ptr<TcpScpiTransport>(new TcpScpiTransport(std::move(socket), clock, name));
}

TcpScpiTransport::TcpScpiTransport(std::unique_ptr<QTcpSocket> socket, Clock &clock, QString name)
    : ScpiTransport(clock), socket_(std::move(socket)), name_(std::move(name))
{
}

TcpScpiTransport::~TcpScpiTransport()
{
    socket_->abort();
}

bool TcpScpiTransport::writeBytes(const QByteArray &bytes)
{
    if (socket_->state() != QAbstractSocket::ConnectedState)
        return false;
    if (socket_->write(bytes) != bytes.size())
        return false;
    // A few bytes leave at once; the wait is only for a full send buffer.
    constexpr int sendTimeoutMs = 1000;
    while (socket_->bytesToWrite() > 0)
        if (!socket_->waitForBytesWritten(sendTimeoutMs))
            return false;
    return true;
}

QByteArray TcpScpiTransport::takeAvailable()
{
    // Without an event loop the socket fills its buffer only when asked.
    if (socket_->state() == QAbstractSocket::ConnectedState && socket_->bytesAvailable() == 0)
        socket_->waitForReadyRead(0);
    return socket_->readAll();
}

void TcpScpiTransport::waitForBytes(int timeoutMs)
{
    if (socket_->state() == QAbstractSocket::ConnectedState && socket_->bytesAvailable() == 0)
        socket_->waitForReadyRead(timeoutMs);
}

bool TcpScpiTransport::closed() const
{
    return socket_->state() != QAbstractSocket::ConnectedState && socket_->bytesAvailable() == 0;
}

} // namespace rx::controller
