// vx17sim: the simulated bench (adapter, board and sensor) on a pseudo-terminal.
// Prints the device path on the first line of standard output, then reads
// bench control commands, one per line, on standard input.

#include "ptyendpoint.h"

#include "common/clock.h"
#include "link/porttable.h"
#include "sim/simadapter.h"
#include "sim/simbench.h"
#include "sim/simcontrol.h"
#include "sim/simrx40m.h"
#include "sim/simrx9k.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <deque>

#include <poll.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

struct Options {
    int claim = 0;
    bool paced = false;
    quint32 seed = 1;
    QString stateFile;
    QString linkPath;
    QString claimsDir;
    QString board = QStringLiteral("chip");
};

Options parse(const QCoreApplication &app)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Simulated VX17 calibration adapter on a pseudo-terminal."));
    p.addHelpOption();
    const QCommandLineOption claim({QStringLiteral("claim")}, QStringLiteral("Claim port number N (1-15) so the programs find the simulator as COM0N."), QStringLiteral("N"));
    const QCommandLineOption pace({QStringLiteral("pace")}, QStringLiteral("Send replies at the pace of 38400 baud."));
    const QCommandLineOption seed({QStringLiteral("seed")}, QStringLiteral("Seed of every random element (default 1)."), QStringLiteral("S"));
    const QCommandLineOption state({QStringLiteral("state")}, QStringLiteral("Keep the adapter's saved values in FILE across runs."), QStringLiteral("FILE"));
    const QCommandLineOption link({QStringLiteral("link")}, QStringLiteral("Also make PATH a symbolic link to the device."), QStringLiteral("PATH"));
    const QCommandLineOption claims({QStringLiteral("claims-dir")}, QStringLiteral("Folder of port claims (default as the programs use)."), QStringLiteral("DIR"));
    const QCommandLineOption board({QStringLiteral("board")}, QStringLiteral("What sits on the socket: chip (default), rx40m, rx9k or none."), QStringLiteral("KIND"));
    p.addOptions({claim, pace, seed, state, link, claims, board});
    p.process(app);

    Options o;
    o.claim = p.value(claim).toInt();
    if (p.isSet(claim) && (o.claim < rx::PortTable::firstPort || o.claim > rx::PortTable::lastPort)) {
        std::fprintf(stderr, "vx17sim: --claim takes a port number from 1 to 15\n");
        std::exit(2);
    }
    o.paced = p.isSet(pace);
    if (p.isSet(seed))
        o.seed = p.value(seed).toUInt();
    o.stateFile = p.value(state);
    o.linkPath = p.value(link);
    o.claimsDir = p.isSet(claims) ? p.value(claims) : rx::PortTable::defaultClaimsDir();
    if (p.isSet(board))
        o.board = p.value(board);
    if (!QStringList{QStringLiteral("chip"), QStringLiteral("rx40m"), QStringLiteral("rx9k"), QStringLiteral("none")}
             .contains(o.board)) {
        std::fprintf(stderr, "vx17sim: --board takes chip, rx40m, rx9k or none\n");
        std::exit(2);
    }
    return o;
}

struct Pending {
    qint64 atMs;
    QByteArray bytes;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vx17sim"));
    const Options opt = parse(app);

    PtyEndpoint pty;
    if (!pty.open()) {
        std::fprintf(stderr, "vx17sim: cannot open a pseudo-terminal\n");
        return 1;
    }

    rx::SystemClock clock;
    rx::sim::SimBench bench(clock, opt.seed);
    rx::sim::SimAdapter &adapter = bench.adapter();
    rx::sim::SimControl &control = bench.control();
    if (opt.board == QLatin1String("rx40m") || opt.board == QLatin1String("rx9k")) {
        std::unique_ptr<rx::sim::SimBoardFirmware> firmware;
        if (opt.board == QLatin1String("rx40m"))
            firmware = std::make_unique<rx::sim::SimRx40m>(bench.sensor(), opt.seed);
        else
            firmware = std::make_unique<rx::sim::SimRx9k>(bench.sensor(), opt.seed);
        rx::sim::registerBoardControls(control, *firmware, clock);
        bench.useBoard(std::move(firmware));
    } else if (opt.board == QLatin1String("none")) {
        adapter.attachBoard(nullptr);
    }
    if (!opt.stateFile.isEmpty()) {
        QFile f(opt.stateFile);
        if (f.open(QIODevice::ReadOnly))
            adapter.loadState(f.readAll());
    }

    if (opt.claim && !rx::PortTable::writeClaim(opt.claimsDir, opt.claim, pty.devicePath()))
        std::fprintf(stderr, "vx17sim: cannot claim port %d in %s\n", opt.claim, qPrintable(opt.claimsDir));
    if (!opt.linkPath.isEmpty()) {
        QFile::remove(opt.linkPath);
        QFile::link(pty.devicePath(), opt.linkPath);
    }

    std::printf("%s\n", qPrintable(pty.devicePath()));
    std::fflush(stdout);
    std::fprintf(stderr, "vx17sim: adapter %s with %s on %s%s%s; type help for bench commands\n",
                 adapter.version.constData(), qPrintable(opt.board), qPrintable(pty.devicePath()),
                 opt.claim ? qPrintable(QStringLiteral(" (port %1, COM0%1)").arg(opt.claim)) : "",
                 opt.paced ? ", 38400 baud pacing" : "");

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);

    std::deque<Pending> outgoing;
    QByteArray stdinBuffer;
    bool stdinOpen = true;
    QByteArray lastSaved = adapter.savedState();

    while (!stopRequested) {
        int timeout = -1;
        if (!outgoing.empty())
            timeout = static_cast<int>(std::max<qint64>(0, outgoing.front().atMs - clock.nowMs()));
        pollfd fds[2] = {{pty.fd(), POLLIN, 0}, {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        if (::poll(fds, 2, timeout) < 0 && errno != EINTR)
            break;

        if (fds[0].revents & POLLIN) {
            const QByteArray in = pty.readAvailable();
            qint64 now = clock.nowMs();
            // The request took its wire time to arrive at the adapter.
            if (opt.paced)
                now += static_cast<qint64>(in.size() * PtyEndpoint::characterTimeMs + 0.5);
            for (auto &chunk : adapter.receive(in, now))
                outgoing.push_back({chunk.atMs, chunk.bytes});
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buf[512];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) {
                stdinOpen = false;
            } else {
                stdinBuffer.append(buf, static_cast<qsizetype>(n));
                for (int nl; (nl = stdinBuffer.indexOf('\n')) >= 0;) {
                    const QString line = QString::fromUtf8(stdinBuffer.left(nl)).trimmed();
                    stdinBuffer.remove(0, nl + 1);
                    if (line == QLatin1String("quit") || line == QLatin1String("exit")) {
                        stopRequested = 1;
                        break;
                    }
                    const QString reply = control.run(line);
                    if (!reply.isEmpty())
                        std::printf("%s\n", reply.toUtf8().constData());
                    std::fflush(stdout);
                }
            }
        }
        while (!outgoing.empty() && outgoing.front().atMs <= clock.nowMs()) {
            pty.write(outgoing.front().bytes, opt.paced);
            outgoing.pop_front();
        }
        if (!opt.stateFile.isEmpty() && adapter.savedState() != lastSaved) {
            lastSaved = adapter.savedState();
            QFile f(opt.stateFile);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(lastSaved);
        }
    }

    if (opt.claim)
        rx::PortTable::removeClaim(opt.claimsDir, opt.claim);
    if (!opt.linkPath.isEmpty() && QFileInfo(opt.linkPath).isSymLink())
        QFile::remove(opt.linkPath);
    return 0;
}
