// The raw SCPI socket: the simulated controller served on a loopback port
// from a thread of the test, a server that says nothing, one that hangs up,
// and a port where nobody listens.

#include "controller/stablewait.h"
#include "controller/tcpscpitransport.h"
#include "sim/simpressurecontroller.h"
#include "sim/simsensor.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rx::controller {
namespace {

// Creates one QCoreApplication for the whole test process when none exists yet. argc and argv are
// static because QCoreApplication keeps a reference to argc for its lifetime. The object is left
// alive, so later tests find it through instance().
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "controller_tcp_test";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// A loopback listener on a thread of its own, with plain sockets so it needs
// no event loop. One client at a time; what it does with the lines is the
// test's choice.
class LoopbackServer {
public:
    // Answer feeds each received line to the simulated controller and writes back any reply ending
    // in CRLF. Silent records bytes and never replies. HangUp closes each accepted connection at
    // once.
    enum class Mode { Answer, Silent, HangUp };

    // The zeroed address leaves the port at 0, so bind takes a free loopback port and getsockname
    // reads it back. A setup failure is reported with ADD_FAILURE rather than aborting, so port_
    // can then stay 0.
    explicit LoopbackServer(Mode mode) : mode_(mode)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&a), len) != 0 || ::listen(listener_, 1) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            ADD_FAILURE() << "cannot listen on loopback";
        port_ = ntohs(a.sin_port);
        // Slew and settling are set before the server thread starts, so serve never sees them
        // change.
        simulated_.setSlew(500);
        simulated_.setSettlingMs(100);
        thread_ = std::thread([this] { serve(); });
    }
    // serve polls with a 20 ms time-out and rechecks stop_ after each poll, so the join returns
    // within about one poll. The listener is closed only after the join, so serve never polls a
    // closed descriptor.
    ~LoopbackServer()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    quint16 port() const { return port_; }
    // Returns a copy taken under the mutex, because serve appends to received_ on its own thread.
    QByteArray received()
    {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    void serve()
    {
        int client = -1;
        sim::SimLineSplitter lines;
        while (!stop_) {
            // Watches the listener while no client is connected and the client otherwise.
            pollfd p{client >= 0 ? client : listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            if (client < 0) {
                client = ::accept(listener_, nullptr, nullptr);
                if (client >= 0 && mode_ == Mode::HangUp) {
                    ::close(client);
                    client = -1;
                }
                continue;
            }
            char buf[256];
            const ssize_t n = ::read(client, buf, sizeof buf);
            // A read of zero or less means the peer closed or failed. The client is dropped and
            // the loop goes back to accepting the next one.
            if (n <= 0) {
                ::close(client);
                client = -1;
                continue;
            }
            // Bytes are recorded before the mode is checked, so a Silent server still logs every
            // command.
            const QByteArray bytes(buf, static_cast<qsizetype>(n));
            {
                std::lock_guard lock(mutex_);
                received_ += bytes;
            }
            if (mode_ == Mode::Silent)
                continue;
            // Only lines that produce an answer get a reply written; the other lines get nothing.
            for (const QByteArray &line : lines.feed(bytes))
                if (const auto reply = simulated_.answer(line)) {
                    const QByteArray out = *reply + "\r\n";
                    if (::write(client, out.constData(), static_cast<size_t>(out.size())) != out.size())
                        ADD_FAILURE() << "short write";
                }
        }
        if (client >= 0)
            ::close(client);
    }

    Mode mode_;
    int listener_ = -1;
    quint16 port_ = 0;
    SystemClock clock_;
    sim::SimSensor sensor_;
    // Depends on sensor_ and clock_ being declared above it, so both exist when the controller is
    // built from them.
    sim::SimPressureController simulated_{sensor_, clock_};
    // Atomic because the test thread writes it while the server thread reads it.
    std::atomic<bool> stop_ = false;
    std::thread thread_;
    std::mutex mutex_;
    QByteArray received_;
};

class TcpLine : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
};

TEST_F(TcpLine, QueriesTheSimulatedControllerUntilStable)
{
    LoopbackServer server(LoopbackServer::Mode::Answer);
    SystemClock clock;
    QString why;
    auto transport = TcpScpiTransport::connect(QStringLiteral("127.0.0.1"), server.port(), clock, 2000, &why);
    ASSERT_TRUE(transport) << why.toStdString();
    EXPECT_EQ(transport->name(), QStringLiteral("127.0.0.1:%1").arg(server.port()));
    PressureController controller(*transport);
    // Even with output off, isStable queries the inlet pressure; the expected byte prefix below
    // starts with that query.
    EXPECT_EQ(controller.isStable(), false); // output off: not controlling
    ASSERT_TRUE(controller.setPoint(50));
    ASSERT_TRUE(controller.outputOn());
    const StableWaitResult r = waitUntilStable(controller, clock, 10000, 20);
    ASSERT_EQ(r.outcome, StableWaitResult::Outcome::Stable) << r.describe().toStdString();
    EXPECT_DOUBLE_EQ(*r.pressure, 50.0);
    // Commands go out ending in a bare newline, in the order isStable, setPoint, outputOn, and
    // then the first poll of the wait.
    EXPECT_TRUE(server.received().startsWith(":SENS:PRES:INL?\n:SOUR:PRES 50\n:OUTP:STAT ON\n:SENS:PRES:INL?\n"))
        << server.received().left(80).toStdString();
}

TEST_F(TcpLine, SilentServerEndsTheReadOnTheClock)
{
    LoopbackServer server(LoopbackServer::Mode::Silent);
    VirtualClock clock;
    auto transport = TcpScpiTransport::connect(QStringLiteral("127.0.0.1"), server.port(), clock, 2000);
    ASSERT_TRUE(transport);
    // The controller's time-out of 300 runs on the virtual clock. Reaching it proves the read
    // ended by advancing virtual time, and the real-time bound shows it did not block on real
    // time.
    PressureController controller(*transport, ScpiProfile::common(), 300);
    QElapsedTimer real;
    real.start();
    EXPECT_FALSE(controller.measuredPressure());
    EXPECT_EQ(controller.lastFailure(), PressureController::Failure::NoReply);
    EXPECT_GE(clock.nowMs(), 300); // virtual time reached the time-out
    EXPECT_LT(real.elapsed(), 5000);
}

TEST_F(TcpLine, HungUpServerEndsTheReadAtOnce)
{
    LoopbackServer server(LoopbackServer::Mode::HangUp);
    SystemClock clock;
    auto transport = TcpScpiTransport::connect(QStringLiteral("127.0.0.1"), server.port(), clock, 2000);
    ASSERT_TRUE(transport);
    QElapsedTimer real;
    real.start();
    transport->sendLine(":SENS:PRES?");
    // The hung-up connection ends the read well before the 20000 ms time-out.
    EXPECT_FALSE(transport->readLine(20000));
    EXPECT_LT(real.elapsed(), 5000); // not the whole time-out
}

TEST_F(TcpLine, NobodyListeningIsSaid)
{
    quint16 port = 0;
    {
        // The server is destroyed at the end of this block, so its listener is closed before
        // connect tries the port.
        LoopbackServer gone(LoopbackServer::Mode::Silent);
        port = gone.port();
    }
    SystemClock clock;
    QString why;
    EXPECT_FALSE(TcpScpiTransport::connect(QStringLiteral("127.0.0.1"), port, clock, 2000, &why));
    EXPECT_FALSE(why.isEmpty());
}

} // namespace
} // namespace rx::controller
