/*
 * Parses the operator's controller address into one of three kinds and opens an SCPI transport for
 * it. The parser tries, in order, a path, a port number, and then a host with an optional TCP
 * port, and reports the first rule the text breaks through `why`. Opening either connects over
 * TCP, or maps a port number through the port table to a device path, opens that serial device and
 * wraps it in a serial transport.
 */
#include "controller/controlleraddress.h"

#include "controller/serialscpitransport.h"
#include "controller/tcpscpitransport.h"
#include "link/posixserial.h"

#include <QRegularExpression>

namespace rx::controller {

namespace {

// Stores the reason only when the caller asked for one and returns no address, so each refusal is
// a single return.
std::optional<ControllerAddress> refuse(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}

// A port 1-65535 written as a plain number.
std::optional<quint16> tcpPortOf(const QString &text)
{
    // Allowing at most five digits keeps toInt from overflowing; the range check then rejects 0
    // and values such as 70000.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,5}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int port = text.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return static_cast<quint16>(port);
}

// A host name or an IPv4 address: letters, digits, dots, dashes and underscores.
bool isHostName(const QString &text)
{
    // The name must start and end with a letter, digit or underscore, so "host." or "-x" fail; a
    // colon never matches, which keeps IPv6 addresses out of this form.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_.-]*[A-Za-z0-9_])?$"));
    return host.match(text).hasMatch();
}

QString english(PosixSerialDevice::OpenFailure failure)
{
    using F = PosixSerialDevice::OpenFailure;
    switch (failure) {
    case F::None: return {};
    case F::NoDevice: return QStringLiteral("no such device");
    case F::NotSerialPort: return QStringLiteral("not a serial port (no terminal device)");
    case F::PermissionDenied: return QStringLiteral("permission denied (is the user in the dialout group?)");
    case F::InUse: return QStringLiteral("in use by another program");
    case F::Other: return QStringLiteral("the line cannot be set up");
    }
    return {};
}

} // namespace

QString ControllerAddress::toString() const
{
    switch (kind) {
    case Kind::Device: return device;
    case Kind::PortNumber: return QString::number(portNumber);
    case Kind::Tcp:
        // An IPv6 host is bracketed so its own colons are not read as the port separator: host
        // "::1" with port 5025 gives "[::1]:5025".
        return (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host) + QLatin1Char(':')
               + QString::number(tcpPort);
    }
    return {};
}

std::optional<ControllerAddress> parseControllerAddress(const QString &input, QString *why)
{
    const QString text = input.trimmed();
    ControllerAddress a;
    if (text.isEmpty())
        return refuse(why, QStringLiteral("no controller named"));
    // Paths first: a by-path device name may hold colons.
    if (text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1Char('.'))) {
        a.kind = ControllerAddress::Kind::Device;
        a.device = text;
        return a;
    }
    // An optional "COM" prefix in any case, then digits: "COM03" and "3" both give port 3.
    static const QRegularExpression portNumber(QStringLiteral("^(?:COM)?(\\d+)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (const auto m = portNumber.match(text); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        // More than two digits is refused even when the value fits, so "003" is no port number;
        // other values outside the table's range are refused with that range named.
        if (m.captured(1).size() > 2 || n < PortTable::firstPort || n > PortTable::lastPort)
            return refuse(
                why, QStringLiteral("port numbers are %1 to %2").arg(PortTable::firstPort).arg(PortTable::lastPort));
        a.kind = ControllerAddress::Kind::PortNumber;
        a.portNumber = n;
        return a;
    }
    // Anything left is a TCP address; tcpPort keeps its default 5025 unless a port follows.
    a.kind = ControllerAddress::Kind::Tcp;
    QString hostPart = text;
    QString portPart;
    if (text.startsWith(QLatin1Char('['))) {
        // [IPv6] or [IPv6]:PORT
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        // A value below 2 means there is no ']' (-1) or nothing between the brackets ("[]" has it
        // at 1).
        if (close < 2)
            return refuse(why, QStringLiteral("an IPv6 address is written [ADDRESS]:PORT"));
        hostPart = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return refuse(why, QStringLiteral("an IPv6 address is written [ADDRESS]:PORT"));
            portPart = rest.mid(1);
            if (portPart.isEmpty())
                return refuse(why, QStringLiteral("no TCP port after the colon"));
        }
        // This only checks the characters (hex digits, colons and dots); it does not check that
        // they form a valid address.
        static const QRegularExpression v6(QStringLiteral("^[0-9A-Fa-f:.]+$"));
        if (!v6.match(hostPart).hasMatch())
            return refuse(why, QStringLiteral("\"%1\" is no IPv6 address").arg(hostPart));
    } else {
        // The last colon splits host from port; an unbracketed host with several colons keeps a
        // colon and then fails the host-name check.
        const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            hostPart = text.left(colon);
            portPart = text.mid(colon + 1);
            if (portPart.isEmpty())
                return refuse(why, QStringLiteral("no TCP port after the colon"));
        }
        // "ttyUSB0" is a device written without its folder, not a host on port 5025.
        if (portPart.isEmpty() && hostPart.startsWith(QLatin1String("tty")))
            return refuse(why, QStringLiteral("a device is named by its path: /dev/%1").arg(hostPart));
        if (!isHostName(hostPart))
            return refuse(why, QStringLiteral("\"%1\" is neither a device path (/dev/...), a port number "
                                              "nor HOST:PORT")
                                   .arg(text));
    }
    // Up to here the port text was only checked for being non-empty; both forms are validated
    // here, so "[::1]:0" and "h:99999" are refused.
    if (!portPart.isEmpty()) {
        const auto port = tcpPortOf(portPart);
        if (!port)
            return refuse(why, QStringLiteral("TCP ports are 1 to 65535"));
        a.tcpPort = *port;
    }
    a.host = hostPart;
    return a;
}

std::unique_ptr<ScpiTransport> openController(const ControllerAddress &address, Clock &clock, const PortTable &ports,
                                              QString *why, int connectTimeoutMs)
{
    auto reason = [why](const QString &text) {
        if (why)
            *why = text;
    };
    // TCP skips the port table and the serial device; the connect error text goes into the reason.
    if (address.kind == ControllerAddress::Kind::Tcp) {
        QString error;
        auto tcp = TcpScpiTransport::connect(address.host, address.tcpPort, clock, connectTimeoutMs, &error);
        if (!tcp)
            reason(QStringLiteral("cannot connect to %1: %2").arg(address.toString(), error));
        return tcp;
    }
    QString path = address.device;
    if (address.kind == ControllerAddress::Kind::PortNumber) {
        // An empty path means the table has no device for that number, so no open is attempted.
        path = ports.pathFor(address.portNumber);
        if (path.isEmpty()) {
            reason(QStringLiteral("port %1 stands for no device in the port table").arg(address.portNumber));
            return nullptr;
        }
    }
    PosixSerialDevice::OpenFailure failure = PosixSerialDevice::OpenFailure::None;
    auto device = PosixSerialDevice::open(path, &failure);
    if (!device) {
        reason(QStringLiteral("cannot open %1: %2").arg(path, english(failure)));
        return nullptr;
    }
    return std::make_unique<SerialScpiTransport>(std::move(device), clock, path);
}

std::unique_ptr<ScpiTransport> openController(const ControllerAddress &address, Clock &clock, QString *why,
                                              int connectTimeoutMs)
{
    // The default port table and claims folder are loaded only for a port number; the other kinds
    // get an empty table they never consult.
    const PortTable ports = address.kind == ControllerAddress::Kind::PortNumber
                                ? PortTable::load(PortTable::defaultTableFile(), PortTable::defaultClaimsDir())
                                : PortTable::fromEntries({});
    return openController(address, clock, ports, why, connectTimeoutMs);
}

} // namespace rx::controller
