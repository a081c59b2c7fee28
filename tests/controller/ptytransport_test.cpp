// The serial line as the programs open it: a device path through
// openController, a pseudo-terminal standing in for the controller's port,
// on the wall clock.

#include "controller/controlleraddress.h"
#include "controller/pressurecontroller.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace rx::controller {
namespace {

// The controller's end of a pseudo-terminal; the test answers on it.
class PtyPeer {
public:
    PtyPeer()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        path_ = QString::fromLocal8Bit(::ptsname(master_));
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        termios tio{};
        ::tcgetattr(slave_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(slave_, TCSANOW, &tio);
    }
    ~PtyPeer()
    {
        ::close(slave_);
        ::close(master_);
    }
    QString path() const { return path_; }
    // What came from the program within a second.
    QByteArray received()
    {
        QByteArray out;
        pollfd p{master_, POLLIN, 0};
        while (::poll(&p, 1, out.endsWith('\n') ? 50 : 1000) > 0) {
            char buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, static_cast<qsizetype>(n));
        }
        return out;
    }
    void send(const QByteArray &bytes) { EXPECT_EQ(::write(master_, bytes.constData(), bytes.size()), bytes.size()); }

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
};

TEST(SerialDeviceLine, QueryAndReplyThroughAPseudoTerminal)
{
    PtyPeer peer;
    ASSERT_FALSE(peer.path().isEmpty());
    SystemClock clock;
    QString why;
    const auto address = parseControllerAddress(peer.path());
    ASSERT_TRUE(address);
    auto transport = openController(*address, clock, &why);
    ASSERT_TRUE(transport) << why.toStdString();
    EXPECT_EQ(transport->name(), peer.path());

    PressureController controller(*transport, ScpiProfile::common(), 300);
    ASSERT_TRUE(controller.setPoint(75));
    EXPECT_EQ(peer.received(), ":SOUR:PRES 75\n");
    // The reply is already waiting when the query goes out: it is stale and dropped.
    peer.send("74.9\r\n");
    ::usleep(50 * 1000);
    QElapsedTimer real;
    real.start();
    EXPECT_FALSE(controller.measuredPressure());
    EXPECT_EQ(controller.lastFailure(), PressureController::Failure::NoReply);
    EXPECT_GE(real.elapsed(), 290);
    EXPECT_EQ(peer.received(), ":SENS:PRES?\n");

    ASSERT_TRUE(transport->sendLine(":SENS:PRES?"));
    EXPECT_EQ(peer.received(), ":SENS:PRES?\n");
    peer.send("75.0");
    peer.send("01\r\n");
    EXPECT_EQ(transport->readLine(1000), QByteArray("75.001"));
}

} // namespace
} // namespace rx::controller
