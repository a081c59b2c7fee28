#pragma once

#include "common/clock.h"
#include "controller/scpitransport.h"
#include "link/porttable.h"

#include <QString>

#include <memory>
#include <optional>

namespace rx::controller {

// Where the controller is, as the operator names it on the command line
// (--controller DEVICE|HOST:PORT):
//   /dev/ttyUSB1, ./link     a device path (anything starting with / or .)
//   3, COM03                 a port number 1-15 of the port table
//   10.0.0.7:5025, [::1]:5025, bench-pc:5025
//                            a raw SCPI socket
//   10.0.0.7, bench-pc       the same on the instruments' port 5025
struct ControllerAddress {
    enum class Kind { Device, PortNumber, Tcp };
    static constexpr quint16 defaultTcpPort = 5025;

    Kind kind = Kind::Device;
    QString device;     // Kind::Device
    int portNumber = 0; // Kind::PortNumber
    QString host;       // Kind::Tcp
    quint16 tcpPort = defaultTcpPort;

    // The address in the form it was parsed from (HOST:PORT always with its port).
    QString toString() const;
    bool operator==(const ControllerAddress &) const = default;
};

// Nothing for a text that names no controller; `why` says what is wrong.
std::optional<ControllerAddress> parseControllerAddress(const QString &text, QString *why = nullptr);

// Opens the line to the controller. A port number is looked up in `ports`
// (the operator's table, claims and detected devices). TCP connects within
// connectTimeoutMs of real time. Nothing when it cannot; `why` says why.
std::unique_ptr<ScpiTransport> openController(const ControllerAddress &address, Clock &clock, const PortTable &ports,
                                              QString *why = nullptr, int connectTimeoutMs = 3000);
// The same with the default port table.
std::unique_ptr<ScpiTransport> openController(const ControllerAddress &address, Clock &clock, QString *why = nullptr,
                                              int connectTimeoutMs = 3000);

} // namespace rx::controller
