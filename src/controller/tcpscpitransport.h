#pragma once

#include "controller/scpitransport.h"

#include <QTcpSocket>

#include <memory>

namespace rx::controller {

// An SCPI line over a raw TCP socket (the instruments' port 5025). Works
// without an event loop: the socket is waited on in short real slices while
// the Clock bounds the whole wait. Its socket wants a QCoreApplication.
class TcpScpiTransport final : public ScpiTransport {
public:
    static constexpr quint16 defaultPort = 5025;
    static constexpr int realSliceMs = 10;

    // Connects within connectTimeoutMs of real time (a connection cannot be
    // made on virtual time). Nothing when it cannot; `why` says why.
    static std::unique_ptr<TcpScpiTransport> connect(const QString &host, quint16 port, Clock &clock,
                                                     int connectTimeoutMs, QString *why = nullptr);
    ~TcpScpiTransport() override;

    QString name() const override { return name_; }

protected:
    bool writeBytes(const QByteArray &bytes) override;
    QByteArray takeAvailable() override;
    void waitForBytes(int timeoutMs) override;
    int waitSliceMs() const override { return realSliceMs; }
    bool closed() const override;

private:
    TcpScpiTransport(std::unique_ptr<QTcpSocket> socket, Clock &clock, QString name);

    std::unique_ptr<QTcpSocket> socket_;
    QString name_;
};

} // namespace rx::controller
