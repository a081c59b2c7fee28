#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace rx {

// One open serial line. Reads never block; waiting is explicit so the caller
// controls time-outs and never spins.
class SerialDevice {
public:
    virtual ~SerialDevice() = default;
    // Everything received so far; empties the input buffer. Empty when nothing waits.
    virtual QByteArray readAll() = 0;
    // Returns once the bytes have left the send buffer; false on a line failure.
    virtual bool write(const QByteArray &bytes) = 0;
    // Blocks until input is waiting or timeoutMs has passed; true when input waits.
    virtual bool waitForInput(int timeoutMs) = 0;
};

// Opens serial lines by the port numbers 1-15 the operator sees.
class SerialPortProvider {
public:
    virtual ~SerialPortProvider() = default;
    // nullptr when the port cannot be opened.
    virtual std::unique_ptr<SerialDevice> open(int portNumber) = 0;
    // Looks again which device each number stands for (adapters come and go);
    // every port search starts with it.
    virtual void refresh() {}
    // Why the last open failed, for the operator: a device that is there but
    // would not open. Empty when it opened, when there is no device for the
    // number, or when the reason is unknown.
    virtual QString lastOpenFailure() const { return {}; }
};

} // namespace rx
