#pragma once

#include "common/serialdevice.h"
#include "link/porttable.h"

#include <QString>

#include <functional>

namespace rx {

// A serial line on a tty device: 38400 baud, 8 data bits, no parity, 1 stop
// bit, raw bytes. Waiting blocks in poll(); nothing spins.
class PosixSerialDevice final : public SerialDevice {
public:
    // Why a device did not open.
    enum class OpenFailure {
        None,
        NoDevice,         // nothing at the path (an adapter unplugged, no path for the number)
        NotSerialPort,    // the path is no terminal device
        PermissionDenied, // the user may not open it (not in the dialout group)
        InUse,            // another program holds the port
        Other,            // configuring the line failed
    };
    // The operator's text of a failure, Chinese for the window's status bar.
    static QString describe(OpenFailure failure);

    ~PosixSerialDevice() override;
    // nullptr when the device cannot be opened, configured or locked; `why`
    // (when given) says which.
    static std::unique_ptr<PosixSerialDevice> open(const QString &path, OpenFailure *why = nullptr);

    QByteArray readAll() override;
    bool write(const QByteArray &bytes) override;
    bool waitForInput(int timeoutMs) override;

private:
    explicit PosixSerialDevice(int fd) : fd_(fd) {}
    int fd_;
};

// Opens port numbers through a port table. Built with a loader, it reads the
// table afresh at every refresh (each port search), so an adapter plugged in
// or a simulator started later is found and a device that went is not probed.
class PosixPortProvider final : public SerialPortProvider {
public:
    explicit PosixPortProvider(PortTable table) : table_(std::move(table)) {}
    explicit PosixPortProvider(std::function<PortTable()> loader) : table_(loader()), loader_(std::move(loader)) {}
    std::unique_ptr<SerialDevice> open(int portNumber) override;
    void refresh() override;
    QString lastOpenFailure() const override;
    PosixSerialDevice::OpenFailure lastFailure() const { return lastFailure_; }
    const PortTable &table() const { return table_; }

private:
    PortTable table_;
    std::function<PortTable()> loader_;
    PosixSerialDevice::OpenFailure lastFailure_ = PosixSerialDevice::OpenFailure::None;
};

} // namespace rx
