#pragma once

#include "common/serialdevice.h"
#include "controller/scpitransport.h"

#include <memory>

namespace rx::controller {

// An SCPI line over a serial device (a tty, or the simulator's in-process line).
class SerialScpiTransport final : public ScpiTransport {
public:
    SerialScpiTransport(std::unique_ptr<SerialDevice> device, Clock &clock, QString name);

    QString name() const override { return name_; }

protected:
    bool writeBytes(const QByteArray &bytes) override { return device_->write(bytes); }
    QByteArray takeAvailable() override { return device_->readAll(); }
    void waitForBytes(int timeoutMs) override { device_->waitForInput(timeoutMs); }

private:
    std::unique_ptr<SerialDevice> device_;
    QString name_;
};

} // namespace rx::controller
