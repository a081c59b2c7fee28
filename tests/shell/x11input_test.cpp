// Input on a real X server (Xvfb, started here): a click made while the
// adapter is slow to answer a meter tick is carried out right after that
// tick. Clicks are injected through the XTEST extension, so they reach the
// program through the X connection exactly as a mouse click does.

#include "app/programwindow.h"
#include "common/clock.h"
#include "common/programprofile.h"
#include "common/prompt.h"
#include "link/adapterconnector.h"
#include "link/adapterlink.h"
#include "meters/ui/meterpage.h"
#include "records/recordrepository.h"
#include "shell/desktopfont.h"
#include "shell/frmtest.h"
#include "shell/shellservices.h"
#include "shell/statusrelay.h"
#include "shell/tabcontrol.h"
#include "sim/simbench.h"
#include "sim/simfaults.h"
#include "sim/simserialdevice.h"
#include "view/controlnames.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace rx;

namespace {

// An X server of our own for the run, on the first free display.
class XvfbServer {
public:
    ~XvfbServer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            return false;
        display_ = ":" + number;
        return true;
    }

    const std::string &display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

std::string xDisplay;

// A mouse of its own on the X server.
class XMouse {
public:
    XMouse() : c_(xcb_connect(xDisplay.c_str(), nullptr)) {}
    ~XMouse() { xcb_disconnect(c_); }

    void moveTo(QPoint global)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(global.x()), int16_t(global.y()),
                            0);
        sync();
    }

    // Clicks the left button where the pointer is; returns once the server
    // has taken the click in and sent its events on.
    void click()
    {
        xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }

private:
    void sync() { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    xcb_connection_t *c_;
};

// The simulated adapter on wall-clock time: a wait lasts as long as the
// virtual time it covers, so a reply 100 ms late keeps the program waiting
// 100 ms, and the window pumps events meanwhile as against a real adapter.
class PacedDevice final : public SerialDevice {
public:
    PacedDevice(std::unique_ptr<SerialDevice> inner, VirtualClock &clock, std::function<void()> &onWrite)
        : inner_(std::move(inner)), clock_(clock), onWrite_(onWrite)
    {
    }

    QByteArray readAll() override { return inner_->readAll(); }
    bool write(const QByteArray &bytes) override
    {
        const bool ok = inner_->write(bytes);
        if (onWrite_)
            onWrite_();
        return ok;
    }
    bool waitForInput(int timeoutMs) override
    {
        const qint64 before = clock_.nowMs();
        const bool ready = inner_->waitForInput(timeoutMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(clock_.nowMs() - before));
        return ready;
    }

private:
    std::unique_ptr<SerialDevice> inner_;
    VirtualClock &clock_;
    std::function<void()> &onWrite_;
};

class PacedPorts final : public SerialPortProvider {
public:
    PacedPorts(sim::SimAdapter &adapter, VirtualClock &clock, int port) : sim_(adapter, clock, port), clock_(clock) {}
    std::unique_ptr<SerialDevice> open(int portNumber) override
    {
        auto device = sim_.open(portNumber);
        if (!device)
            return nullptr;
        return std::make_unique<PacedDevice>(std::move(device), clock_, onWrite);
    }

    std::function<void()> onWrite;

private:
    sim::SimPortProvider sim_;
    VirtualClock &clock_;
};

class ClickDuringATick : public ::testing::Test {
protected:
    ClickDuringATick()
    {
        program = std::make_unique<app::ProgramWindow>(shell::ShellServices{profile, link, connector, ports, clock(),
                                                                            prompt, status, folder.path(),
                                                                            QStringLiteral(RX_SKIN_SOURCE_DIR)},
                                                       &records);
        window = &program->window();
        meters = &program->meters();
        window->setShowOnStartUp(false);
        window->attachIdleHooks(nullptr);
    }
    ~ClickDuringATick() override
    {
        ports.onWrite = nullptr;
        program.reset();
    }

    VirtualClock &clock() { return *bench.virtualClock(); }
    int meterRequests() const
    {
        const QStringList &log = const_cast<sim::SimBench &>(bench).adapter().commandLog();
        return int(log.count(QStringLiteral("A_ADP")) + log.count(QStringLiteral("V_ADP")));
    }

    // Points at the place, then clicks while the next meter request waits
    // for its late reply; returns the number of meter requests sent up to the
    // click. Only the click itself falls inside the tick: the pointer's
    // arrival (and the hover repaint it brings) comes before.
    int clickDuringNextTick(QPoint global)
    {
        mouse.moveTo(global);
        runEventLoopUntil([] { return false; }, 100);
        int atClick = -1;
        ports.onWrite = [this, &atClick] {
            if (atClick < 0 && meterRequests() > 0 && window->guard().isHeld()) {
                atClick = meterRequests();
                mouse.click();
            }
        };
        bench.adapter().clearLog();
        runEventLoopUntil([&] { return atClick >= 0; });
        ports.onWrite = nullptr;
        return atClick;
    }

    // Runs the event loop as the program does (blocking for events, not
    // polling) until the condition holds or the time has passed.
    static void runEventLoopUntil(const std::function<bool()> &done, int ms = 2000)
    {
        QEventLoop loop;
        // Looked at whenever the loop is about to wait: no timer of the
        // test's own wakes the loop and so hands stranded input on by chance.
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
            if (done())
                loop.quit();
        });
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    ProgramProfile profile = ProgramProfile::rx40m();
    sim::SimBench bench;
    PacedPorts ports{bench.adapter(), clock(), 3};
    shell::StatusRelay status;
    RecordingPrompt prompt;
    AdapterLink link{profile, ports, clock(), status};
    AdapterConnector connector{link, ports, status};
    QTemporaryDir folder;
    XMouse mouse;
    records::MemoryRecordRepository records;
    std::unique_ptr<app::ProgramWindow> program;
    shell::frmTest *window = nullptr;
    meters::MeterPage *meters = nullptr;
};

TEST_F(ClickDuringATick, IsCarriedOutRightAfterThatTick)
{
    ASSERT_TRUE(window->startUp());
    ASSERT_TRUE(meters->Timer_amp()->isRunning());
    window->move(0, 0);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    bench.adapter().faults().lateMs = 100;
    bench.adapter().faults().late = sim::AdapterFaults::Always;

    // The advanced page in front: the ticks change nothing on screen, so no
    // repaint wakes the event loop by chance. Whether a click is stranded
    // depends on when the X server's events are read, so it is tried a few
    // times.
    window->selectTab(2);
    QApplication::processEvents();
    auto *engineering = window->control<QPushButton>(QStringLiteral("Command_Engineering"));
    ASSERT_TRUE(engineering && engineering->isVisible());
    QTabBar *tabs = window->tabs()->tabBar();
    int atEffect = -1;
    bool effectInsideTick = false;
    auto effect = [&] {
        atEffect = meterRequests();
        effectInsideTick = window->guard().isHeld();
    };
    // A button acts on the release that follows its press; a tab on the press.
    QObject::connect(engineering, &QPushButton::released, effect);
    QObject::connect(tabs, &QTabBar::currentChanged, effect);
    QSignalSpy clicked(engineering, &QPushButton::clicked);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        atEffect = -1;
        int atClick = clickDuringNextTick(engineering->mapToGlobal(engineering->rect().center()));
        ASSERT_GT(atClick, 0) << "no meter tick ran";
        runEventLoopUntil([&] { return clicked.size() == round + 1; });
        EXPECT_EQ(clicked.size(), round + 1) << "the button click is stranded";
        EXPECT_LE(atEffect - atClick, 1) << "the button click waited for later ticks";
        EXPECT_FALSE(effectInsideTick) << "the click ran inside the tick";

        for (int tab : {3, 2}) {
            atEffect = -1;
            atClick = clickDuringNextTick(tabs->mapToGlobal(tabs->tabRect(tab).center()));
            ASSERT_GT(atClick, 0);
            runEventLoopUntil([&] { return window->selectedTab() == tab; });
            EXPECT_EQ(window->selectedTab(), tab) << "the tab click is stranded";
            EXPECT_LE(atEffect - atClick, 1) << "the tab click waited for later ticks";
            EXPECT_FALSE(effectInsideTick) << "the click ran inside the tick";
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    XvfbServer server;
    if (!server.start()) {
        std::fprintf(stderr, "Xvfb could not be started; scripts/install-deps installs it (package xvfb)\n");
        return 1;
    }
    xDisplay = server.display();
    qputenv("DISPLAY", QByteArray::fromStdString(xDisplay));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    shell::applyDesktopFont();
    rx::control::setUnknownControlHandler([](const QString &name, const char *what) {
        ADD_FAILURE() << "no control named \"" << name.toStdString() << "\" (" << what << ")";
    });
    return RUN_ALL_TESTS();
}
