// vx17sim: the simulated bench (adapter, board and sensor) on a pseudo-terminal.
// Prints the device path on the first line of standard output, then reads
// bench control commands, one per line, on standard input. With --panel it
// also shows a small window to play the bench by hand. With --controller a
// simulated pressure controller drives the sensor's pressure; its
// pseudo-terminal is the second line of standard output, and with
// --controller-tcp its loopback HOST:PORT the third. With --chamber a
// simulated temperature chamber drives the sensor's temperature; its
// pseudo-terminal and (--chamber-tcp) HOST:PORT follow the controller's lines.

#include "benchpanel.h"
#include "controlinput.h"
#include "controllerserver.h"
#include "ptyendpoint.h"
#include "simserver.h"

#include "common/clock.h"
#include "common/version.h"
#include "link/porttable.h"
#include "sim/simbench.h"
#include "sim/simpressurecontroller.h"
#include "sim/simrx40m.h"
#include "sim/simrx9k.h"
#include "sim/simstatefile.h"
#include "sim/simtemperaturechamber.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The defaults are no claim, unpaced replies, no panel, seed 1 and the chip board. A claim of 0
// means no claim, because main tests opt.claim as a truth value.
struct Options {
    int claim = 0;
    bool paced = false;
    bool panel = false;
    quint32 seed = 1;
    QString stateFile;
    QString linkPath;
    QString claimsDir;
    QString board = QStringLiteral("chip");
    bool controller = false;
    int controllerTcp = -1; // -1: no TCP listener
    bool chamber = false;
    int chamberTcp = -1; // -1: no TCP listener
};

// Serves a simulated instrument on its own pseudo-terminal and, with a port
// (tcpPort >= 0), on loopback TCP; nothing, said on stderr, when either
// cannot be opened.
std::unique_ptr<ControllerServer> serveInstrument(rx::sim::SimSetPointInstrument &instrument, PtyEndpoint &pty,
                                                  int tcpPort, const char *name)
{
    // The caller's PtyEndpoint is opened here and keeps the descriptors. If this fails, no server
    // is built.
    if (!pty.open()) {
        std::fprintf(stderr, "vx17sim: cannot open a pseudo-terminal for the %s\n", name);
        return nullptr;
    }
    // Both callbacks capture a plain pointer, so the instrument must outlive the server. In main
    // the instrument is declared before its server and is therefore destroyed after it.
    auto *c = &instrument;
    auto server = std::make_unique<ControllerServer>([c](const QByteArray &line) { return c->answer(line); },
                                                     [c] { c->update(); }, pty);
    QString why;
    // A port of -1 skips listening and 0 asks for any free port. A failed listen destroys the new
    // server and returns nothing, and main then exits with 1.
    if (tcpPort >= 0 && !server->listen(static_cast<quint16>(tcpPort), &why)) {
        std::fprintf(stderr, "vx17sim: cannot listen on 127.0.0.1:%d: %s\n", tcpPort, qPrintable(why));
        return nullptr;
    }
    return server;
}

Options parse(const QCoreApplication &app)
{
    // process() handles --help and --version and stops the program on unknown options, so every
    // value read below comes from options that parsed.
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Simulated VX17 calibration adapter on a pseudo-terminal."));
    p.addHelpOption();
    p.addVersionOption();
    const QCommandLineOption claim(
        {QStringLiteral("claim")},
        QStringLiteral("Claim port number N (1-15) so the programs find the simulator as COM0N."), QStringLiteral("N"));
    const QCommandLineOption pace({QStringLiteral("pace")}, QStringLiteral("Send replies at the pace of 38400 baud."));
    const QCommandLineOption panel({QStringLiteral("panel")}, QStringLiteral("Show the bench panel window."));
    const QCommandLineOption board({QStringLiteral("board")},
                                   QStringLiteral("What sits on the socket: chip (default), rx40m, rx9k or none."),
                                   QStringLiteral("KIND"));
    const QCommandLineOption seed({QStringLiteral("seed")}, QStringLiteral("Seed of every random element (default 1)."),
                                  QStringLiteral("S"));
    const QCommandLineOption state(
        {QStringLiteral("state")},
        QStringLiteral("Keep the adapter's saved values and the board's non-volatile memory in FILE across runs."),
        QStringLiteral("FILE"));
    const QCommandLineOption link({QStringLiteral("link")},
                                  QStringLiteral("Also make PATH a symbolic link to the device."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption claims({QStringLiteral("claims-dir")},
                                    QStringLiteral("Folder of port claims (default as the programs use)."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption controller(
        {QStringLiteral("controller")},
        QStringLiteral("Also simulate a pressure controller (SCPI) on a second pseudo-terminal; its path is the "
                       "second line of standard output."));
    const QCommandLineOption controllerTcp(
        {QStringLiteral("controller-tcp")},
        QStringLiteral("Also serve the pressure controller on 127.0.0.1:PORT (0: any free port; implies "
                       "--controller); HOST:PORT is the third line of standard output."),
        QStringLiteral("PORT"));
    const QCommandLineOption chamber(
        {QStringLiteral("chamber")},
        QStringLiteral("Also simulate a temperature chamber (SCPI, °C) on a pseudo-terminal of its own; its path is "
                       "the line of standard output after the controller's lines (the second without "
                       "--controller)."));
    const QCommandLineOption chamberTcp(
        {QStringLiteral("chamber-tcp")},
        QStringLiteral("Also serve the temperature chamber on 127.0.0.1:PORT (0: any free port; implies "
                       "--chamber); HOST:PORT is the line after the chamber's path."),
        QStringLiteral("PORT"));
    p.addOptions(
        {claim, pace, panel, board, seed, state, link, claims, controller, controllerTcp, chamber, chamberTcp});
    p.process(app);

    Options o;
    // An unset --claim yields 0, meaning no claim. A given value outside the port table's range
    // stops the program with status 2.
    o.claim = p.value(claim).toInt();
    if (p.isSet(claim) && (o.claim < rx::PortTable::firstPort || o.claim > rx::PortTable::lastPort)) {
        std::fprintf(stderr, "vx17sim: --claim takes a port number from 1 to 15\n");
        std::exit(2);
    }
    o.paced = p.isSet(pace);
    o.panel = p.isSet(panel);
    if (p.isSet(seed))
        o.seed = p.value(seed).toUInt();
    o.stateFile = p.value(state);
    o.linkPath = p.value(link);
    // Falls back to the same claims folder the programs use unless --claims-dir is given.
    o.claimsDir = p.isSet(claims) ? p.value(claims) : rx::PortTable::defaultClaimsDir();
    if (p.isSet(board))
        o.board = p.value(board);
    // Either TCP option implies its instrument, e.g. --chamber-tcp 0 alone turns the chamber on.
    o.controller = p.isSet(controller) || p.isSet(controllerTcp);
    if (p.isSet(controllerTcp)) {
        bool ok = false;
        o.controllerTcp = p.value(controllerTcp).toInt(&ok);
        // The ok flag rejects text that is not a number. The range check keeps the value within
        // quint16 for the later cast in serveInstrument.
        if (!ok || o.controllerTcp < 0 || o.controllerTcp > 65535) {
            std::fprintf(stderr, "vx17sim: --controller-tcp takes a port number from 0 to 65535\n");
            std::exit(2);
        }
    }
    o.chamber = p.isSet(chamber) || p.isSet(chamberTcp);
    if (p.isSet(chamberTcp)) {
        bool ok = false;
        o.chamberTcp = p.value(chamberTcp).toInt(&ok);
        if (!ok || o.chamberTcp < 0 || o.chamberTcp > 65535) {
            std::fprintf(stderr, "vx17sim: --chamber-tcp takes a port number from 0 to 65535\n");
            std::exit(2);
        }
    }
    // The board name is checked last, so other option errors are reported first.
    if (!QStringList{QStringLiteral("chip"), QStringLiteral("rx40m"), QStringLiteral("rx9k"), QStringLiteral("none")}
             .contains(o.board)) {
        std::fprintf(stderr, "vx17sim: --board takes chip, rx40m, rx9k or none\n");
        std::exit(2);
    }
    return o;
}

// Scans argv by hand because QCommandLineParser needs an application object first. A QApplication
// is built only when a window is wanted; otherwise the lighter QCoreApplication is used.
bool wantsPanel(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--panel") == 0)
            return true;
    return false;
}

// Signals arrive on a socket pair so that quitting happens on the event loop.
int signalPipe[2];

// Does nothing but one write(), which may be called from a signal handler. Its result is discarded
// because nothing useful can be done there.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[0], &c, 1);
}

// Puts the chosen board on the socket; returns the board with firmware, if any.
rx::sim::SimBoardFirmware *placeBoard(rx::sim::SimBench &bench, const Options &opt, rx::Clock &clock)
{
    // "none" empties the socket. "chip" leaves the bench's own part in place and returns no
    // firmware, since there is none to save.
    if (opt.board == QLatin1String("none")) {
        bench.emptySocket();
        return nullptr;
    }
    if (opt.board == QLatin1String("chip"))
        return nullptr;
    std::unique_ptr<rx::sim::SimBoardFirmware> firmware;
    if (opt.board == QLatin1String("rx40m")) {
        firmware = std::make_unique<rx::sim::SimRx40m>(bench.sensor(), opt.seed);
    } else {
        // The rx9k board registers its own bench controls before the controls shared by every
        // firmware board are added below.
        auto rx9k = std::make_unique<rx::sim::SimRx9k>(bench.sensor(), opt.seed);
        rx::sim::registerRx9kControls(bench.control(), *rx9k);
        firmware = std::move(rx9k);
    }
    rx::sim::registerBoardControls(bench.control(), *firmware, clock);
    // The raw pointer is taken before ownership moves to the bench, and stays valid while the
    // bench lives.
    rx::sim::SimBoardFirmware *placed = firmware.get();
    bench.useBoard(std::move(firmware));
    return placed;
}

// A link this simulator (or an earlier run of it) made points to a
// pseudo-terminal; only such a link is replaced. Anything else standing at
// PATH is left alone. Returns why the link was not made, or nothing.
QString placeLink(const QString &path, const QString &device)
{
    // isSymLink is tested before exists(), so even a link whose target is gone is recognised as a
    // link rather than mistaken for an empty path.
    const QFileInfo existing(path);
    if (existing.isSymLink()) {
        const QString target = QFile::symLinkTarget(path);
        // For example, a link to /dev/pts/4 left by an earlier run is replaced, while a link to
        // any other place is refused.
        const bool ptyLink = target.startsWith(QLatin1String("/dev/pts/"));
        if (!ptyLink)
            return QStringLiteral("a symbolic link to %1 stands there; only a link to a pseudo-terminal is replaced")
                .arg(target);
        if (!QFile::remove(path))
            return QStringLiteral("the old link cannot be removed");
    } else if (existing.exists()) {
        return existing.isDir() ? QStringLiteral("a folder stands there; it is left alone")
                                : QStringLiteral("a file stands there; it is left alone");
    }
    // symlink fails if something took the path in the meantime. The system error text is then
    // returned.
    if (::symlink(QFile::encodeName(device).constData(), QFile::encodeName(path).constData()) != 0)
        return QStringLiteral("cannot make the link: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    std::unique_ptr<QCoreApplication> app;
    if (wantsPanel(argc, argv))
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vx17sim"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(rx::projectVersion));
    // parse may end the process, so nothing has been opened or claimed yet at this point.
    const Options opt = parse(*app);

    PtyEndpoint pty;
    // The adapter's pseudo-terminal is opened first. If it fails, nothing else is created.
    if (!pty.open()) {
        std::fprintf(stderr, "vx17sim: cannot open a pseudo-terminal\n");
        return 1;
    }

    rx::SystemClock clock;
    rx::sim::SimBench bench(clock, opt.seed);
    rx::sim::SimBoardFirmware *firmware = placeBoard(bench, opt, clock);
    rx::sim::SimAdapter &adapter = bench.adapter();
    // The board section is named after the board, e.g. BOARD_RX40M for --board rx40m. firmware is
    // null for chip and none.
    rx::sim::SimStateFile state(opt.stateFile, adapter, firmware, QStringLiteral("BOARD_") + opt.board.toUpper());
    // The state file is loaded only when one was named. A failed load is reported, but the run
    // goes on.
    if (!opt.stateFile.isEmpty() && !state.load())
        std::fprintf(stderr, "vx17sim: cannot read the state file %s\n", qPrintable(opt.stateFile));

    // The pressure controller, before any claim or link, so a failure leaves nothing behind.
    PtyEndpoint controllerPty;
    std::unique_ptr<rx::sim::SimPressureController> controller;
    std::unique_ptr<ControllerServer> controllerServer;
    // Both the pressure controller and the temperature chamber below act on the same bench sensor,
    // one on its pressure and one on its temperature.
    if (opt.controller) {
        controller = std::make_unique<rx::sim::SimPressureController>(bench.sensor(), clock, opt.seed);
        rx::sim::registerControllerControls(bench.control(), *controller);
        controllerServer = serveInstrument(*controller, controllerPty, opt.controllerTcp, "pressure controller");
        if (!controllerServer)
            return 1;
    }

    // The temperature chamber, likewise.
    PtyEndpoint chamberPty;
    std::unique_ptr<rx::sim::SimTemperatureChamber> chamber;
    std::unique_ptr<ControllerServer> chamberServer;
    if (opt.chamber) {
        chamber = std::make_unique<rx::sim::SimTemperatureChamber>(bench.sensor(), clock, opt.seed);
        rx::sim::registerChamberControls(bench.control(), *chamber);
        chamberServer = serveInstrument(*chamber, chamberPty, opt.chamberTcp, "temperature chamber");
        if (!chamberServer)
            return 1;
    }

    // A failed claim only warns, because the device path printed below still works.
    if (opt.claim && !rx::PortTable::writeClaim(opt.claimsDir, opt.claim, pty.devicePath()))
        std::fprintf(stderr, "vx17sim: cannot claim port %d in %s\n", opt.claim, qPrintable(opt.claimsDir));
    if (!opt.linkPath.isEmpty()) {
        const QString refusal = placeLink(opt.linkPath, pty.devicePath());
        if (!refusal.isEmpty()) {
            std::fprintf(stderr, "vx17sim: --link %s: %s\n", qPrintable(opt.linkPath), qPrintable(refusal));
            // The claim is withdrawn before exiting, so a refused link leaves no claim behind.
            if (opt.claim)
                rx::PortTable::removeClaim(opt.claimsDir, opt.claim);
            return 1;
        }
    }

    std::printf("%s\n", qPrintable(pty.devicePath()));
    if (controller)
        std::printf("%s\n", qPrintable(controllerPty.devicePath()));
    if (controller && opt.controllerTcp >= 0)
        std::printf("127.0.0.1:%u\n", static_cast<unsigned>(controllerServer->tcpPort()));
    if (chamber)
        std::printf("%s\n", qPrintable(chamberPty.devicePath()));
    if (chamber && opt.chamberTcp >= 0)
        std::printf("127.0.0.1:%u\n", static_cast<unsigned>(chamberServer->tcpPort()));
    // Flushing makes the paths visible at once to a parent reading a pipe, before the event loop
    // starts.
    std::fflush(stdout);
    // The banner goes to stderr, so stdout carries nothing but the device lines.
    std::fprintf(stderr, "vx17sim: adapter %s with %s on %s%s%s; type help for bench commands\n",
                 adapter.version.constData(), qPrintable(opt.board), qPrintable(pty.devicePath()),
                 opt.claim ? qPrintable(QStringLiteral(" (port %1, COM0%1)").arg(opt.claim)) : "",
                 opt.paced ? ", 38400 baud pacing" : "");
    if (controller)
        std::fprintf(stderr, "vx17sim: pressure controller (SCPI, pressure in %% of range) on %s%s\n",
                     qPrintable(controllerPty.devicePath()),
                     opt.controllerTcp >= 0
                         ? qPrintable(QStringLiteral(" and 127.0.0.1:%1").arg(controllerServer->tcpPort()))
                         : "");
    if (chamber)
        std::fprintf(stderr, "vx17sim: temperature chamber (SCPI, degrees Celsius) on %s%s\n",
                     qPrintable(chamberPty.devicePath()),
                     opt.chamberTcp >= 0 ? qPrintable(QStringLiteral(" and 127.0.0.1:%1").arg(chamberServer->tcpPort()))
                                         : "");

    ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe);
    // A signal makes element 1 readable, and quit then runs on the event loop, so the cleanup
    // after exec still happens.
    QSocketNotifier signalNotifier(signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, app.get(), &QCoreApplication::quit);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // With SIGPIPE ignored, writing to a client that has gone away returns an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // The adapter's server is built only after the device lines are printed, so it starts reading
    // requests once all setup is done.
    SimServer server(pty, adapter, clock, opt.paced);
    ControlInput input(bench.control());
    QObject::connect(&input, &ControlInput::quitRequested, app.get(), &QCoreApplication::quit);

    if (!opt.stateFile.isEmpty()) {
        // A save to the adapter ("A_V_SAVE!") or to the board (command 51) reaches the file at once.
        auto save = [&state, &opt, reported = false]() mutable {
            // Returns at once after a successful or unneeded save, or when the failure was already
            // reported.
            if (state.saveIfChanged() || reported)
                return;
            reported = true; // once, not at every request
            std::fprintf(stderr, "vx17sim: cannot write the state file %s\n", qPrintable(opt.stateFile));
        };
        // Saves are attempted after every adapter request and after every bench command, whichever
        // changed the state.
        QObject::connect(&server, &SimServer::requestHandled, save);
        QObject::connect(&input, &ControlInput::commandRun, save);
    }

    std::unique_ptr<BenchPanel> panel;
    if (opt.panel) {
        panel = std::make_unique<BenchPanel>(bench, pty.devicePath());
        QObject::connect(&input, &ControlInput::commandRun, panel.get(), &BenchPanel::showCommand);
        panel->show();
        // With the panel shown, closing its window ends the event loop just as quit does.
        QApplication::setQuitOnLastWindowClosed(true);
    }

    // Returns after quit is called from a signal, from a quit command on standard input, or after
    // the panel is closed.
    const int rc = app->exec();

    // The claim is removed on every normal exit.
    if (opt.claim)
        rx::PortTable::removeClaim(opt.claimsDir, opt.claim);
    // The link is removed only while it still points at this run's device, so a link replaced
    // since by another run is left alone.
    if (!opt.linkPath.isEmpty()
        && QFileInfo(opt.linkPath).symLinkTarget() == QFileInfo(pty.devicePath()).absoluteFilePath())
        QFile::remove(opt.linkPath);
    return rc;
}
