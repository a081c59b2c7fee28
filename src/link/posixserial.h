#pragma once

#include "common/serialdevice.h"
#include "link/porttable.h"

#include <QString>

namespace rx {

// A serial line on a tty device: 38400 baud, 8 data bits, no parity, 1 stop
// bit, raw bytes. Waiting blocks in poll(); nothing spins.
class PosixSerialDevice final : public SerialDevice {
public:
    ~PosixSerialDevice() override;
    // nullptr when the device cannot be opened, configured or locked.
    static std::unique_ptr<PosixSerialDevice> open(const QString &path);

    QByteArray readAll() override;
    bool write(const QByteArray &bytes) override;
    bool waitForInput(int timeoutMs) override;

private:
    explicit PosixSerialDevice(int fd) : fd_(fd) {}
    int fd_;
};

// Opens port numbers through a port table.
class PosixPortProvider final : public SerialPortProvider {
public:
    explicit PosixPortProvider(PortTable table) : table_(std::move(table)) {}
    std::unique_ptr<SerialDevice> open(int portNumber) override;
    const PortTable &table() const { return table_; }

private:
    PortTable table_;
};

} // namespace rx
