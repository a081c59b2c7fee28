// The --controller text: a device path, a port number of the port table, or
// a raw SCPI socket; and opening what it names.

#include "controller/controlleraddress.h"

#include <gtest/gtest.h>

namespace rx::controller {
namespace {

using Kind = ControllerAddress::Kind;

// Each builder sets only the kind and the one field that kind uses, so a parsed address compares
// equal only if it sets nothing else.
ControllerAddress device(const QString &path)
{
    ControllerAddress a;
    a.kind = Kind::Device;
    a.device = path;
    return a;
}

ControllerAddress port(int n)
{
    ControllerAddress a;
    a.kind = Kind::PortNumber;
    a.portNumber = n;
    return a;
}

ControllerAddress tcp(const QString &host, quint16 p = 5025)
{
    ControllerAddress a;
    a.kind = Kind::Tcp;
    a.host = host;
    a.tcpPort = p;
    return a;
}

struct AddressCase {
    QString text;
    // nullopt means the text must be refused.
    std::optional<ControllerAddress> address;
};

TEST(ControllerAddress, ParsesWhatTheCommandLineTakes)
{
    // Paths starting with "/" or "./" are devices. A bare number or COMnn (any case, leading zeros
    // allowed) is a port number, with 3 and 15 accepted and 0, 16 and 5025 refused. Anything else
    // is a host with an optional port from 1 to 65535, IPv6 inside brackets; the surrounding
    // spaces are trimmed.
    const AddressCase cases[] = {
        {QStringLiteral("/dev/ttyUSB1"), device(QStringLiteral("/dev/ttyUSB1"))},
        {QStringLiteral("/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"),
         device(QStringLiteral("/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"))},
        {QStringLiteral("./pc-link"), device(QStringLiteral("./pc-link"))},
        {QStringLiteral("3"), port(3)},
        {QStringLiteral("15"), port(15)},
        {QStringLiteral("COM03"), port(3)},
        {QStringLiteral("com12"), port(12)},
        {QStringLiteral("127.0.0.1:5025"), tcp(QStringLiteral("127.0.0.1"))},
        {QStringLiteral("bench-pc:40001"), tcp(QStringLiteral("bench-pc"), 40001)},
        {QStringLiteral("10.0.0.7"), tcp(QStringLiteral("10.0.0.7"))},
        {QStringLiteral("[::1]:6000"), tcp(QStringLiteral("::1"), 6000)},
        {QStringLiteral("[fe80::1]"), tcp(QStringLiteral("fe80::1"))},
        {QStringLiteral(" 10.0.0.7:5025 "), tcp(QStringLiteral("10.0.0.7"))},
        {QString(), std::nullopt},
        {QStringLiteral("0"), std::nullopt},
        {QStringLiteral("16"), std::nullopt},
        {QStringLiteral("5025"), std::nullopt}, // a port number, out of the table's range
        {QStringLiteral("host:"), std::nullopt},
        {QStringLiteral("host:0"), std::nullopt},
        {QStringLiteral("host:65536"), std::nullopt},
        {QStringLiteral("host:50x"), std::nullopt},
        {QStringLiteral(":5025"), std::nullopt},
        {QStringLiteral("[::1"), std::nullopt},
        {QStringLiteral("[::1]5025"), std::nullopt},
        {QStringLiteral("ttyUSB0"), std::nullopt}, // a device without its folder
        {QStringLiteral("two words:5025"), std::nullopt},
    };
    for (const auto &c : cases) {
        QString why;
        const auto parsed = parseControllerAddress(c.text, &why);
        EXPECT_EQ(parsed, c.address) << c.text.toStdString();
        // why must be empty exactly when parsing succeeds, and hold a reason whenever it fails.
        EXPECT_EQ(why.isEmpty(), c.address.has_value()) << c.text.toStdString() << ": " << why.toStdString();
    }
}

TEST(ControllerAddress, WrittenBackAsParsed)
{
    // These texts come back unchanged from toString; a host given without a port gets ":5025"
    // added, as the next line checks.
    for (const QString &text : {QStringLiteral("/dev/ttyUSB1"), QStringLiteral("7"), QStringLiteral("10.0.0.7:5025"),
                                QStringLiteral("[::1]:6000")})
        EXPECT_EQ(parseControllerAddress(text)->toString(), text);
    EXPECT_EQ(parseControllerAddress(QStringLiteral("bench-pc"))->toString(), QStringLiteral("bench-pc:5025"));
}

TEST(ControllerAddress, OpeningSaysWhyNot)
{
    // Each failed open leaves a reason naming what went wrong. The table maps only port 3, to
    // /dev/null, so port 4 fails for being absent from the table, and port 3 fails on the device
    // the table names.
    VirtualClock clock;
    QString why;
    EXPECT_FALSE(openController(device(QStringLiteral("/nonexistent/tty")), clock, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("no such device"))) << why.toStdString();
    EXPECT_FALSE(openController(device(QStringLiteral("/dev/null")), clock, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("not a serial port"))) << why.toStdString();
    EXPECT_FALSE(openController(port(4), clock, PortTable::fromEntries({{3, QStringLiteral("/dev/null")}}), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("port 4"))) << why.toStdString();
    // The table's device for the number is the one opened.
    EXPECT_FALSE(openController(port(3), clock, PortTable::fromEntries({{3, QStringLiteral("/dev/null")}}), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("/dev/null"))) << why.toStdString();
}

} // namespace
} // namespace rx::controller
