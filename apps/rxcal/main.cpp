// rxcal: the calibration tool's command line. Its commands, options, output
// and exit status are a stable interface for bench scripts.

#include "cli.h"

#include "common/version.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <memory>

namespace rxcal {

namespace {

// A function-local static is built on first use, so registrations made by other files' static
// objects find it ready whatever order the translation units are initialised in.
std::vector<Command> &registry()
{
    static std::vector<Command> all;
    return all;
}

} // namespace

// Appends the new commands and re-sorts the whole list by rank; the stable sort keeps equal ranks
// in registration order, so run (rank 70) lists after ports (rank 10) even if its file registers
// first.
CommandRegistration::CommandRegistration(std::initializer_list<Command> added)
{
    auto &all = registry();
    all.insert(all.end(), added);
    std::stable_sort(all.begin(), all.end(), [](const Command &a, const Command &b) { return a.rank < b.rank; });
}

const std::vector<Command> &commands()
{
    return registry();
}

// Flushing after each line lets a script reading the pipe see every result line at once.
void printOut(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

namespace {

// F::None and any value not listed fall through to the generic "cannot open".
const char *openFailureText(rx::PosixSerialDevice::OpenFailure failure)
{
    using F = rx::PosixSerialDevice::OpenFailure;
    switch (failure) {
    case F::None: break;
    case F::NoDevice: return "no such device";
    case F::NotSerialPort: return "not a serial port (no terminal device)";
    case F::PermissionDenied: return "permission denied (is the user in the dialout group?)";
    case F::InUse: return "in use by another program";
    case F::Other: return "the serial line cannot be set up";
    }
    return "cannot open";
}

} // namespace

// With --device, a one-entry table maps port 1 to that path and port is set to 1, so the device is
// opened directly; otherwise the provider gets a loader for the default table and claims folder.
// The link runs on clockOverride when a run has set one.
bool Session::connect()
{
    if (!device.isEmpty()) {
        ports = std::make_unique<rx::PosixPortProvider>(rx::PortTable::fromEntries({{1, device}}));
        port = 1;
    } else {
        ports = std::make_unique<rx::PosixPortProvider>(
            [] { return rx::PortTable::load(rx::PortTable::defaultTableFile(), rx::PortTable::defaultClaimsDir()); });
    }
    link = std::make_unique<rx::AdapterLink>(*profile, *ports, clockOverride ? *clockOverride : clock, status);
    // A given port is opened alone, with no search; the failure message names the connector entry
    // and, for a table port with a known path, that path in parentheses.
    if (port > 0) {
        link->setPortNumber(port);
        if (!link->openPort()) {
            const QString path = ports->table().pathFor(port);
            std::fprintf(
                stderr, "rxcal: cannot open %s%s: %s\n",
                qPrintable(device.isEmpty() ? rx::AdapterConnector::entryFor(port) : device),
                device.isEmpty() && !path.isEmpty() ? qPrintable(QStringLiteral(" (") + path + QLatin1Char(')')) : "",
                openFailureText(ports->lastFailure()));
            return false;
        }
        return true;
    }
    // Only without a port or device does the connector's search and connect loop run; its
    // connected flag is the result.
    rx::AdapterConnector connector(*link, *ports, status);
    return connector.connect().connected;
}

namespace {

void usage(FILE *to)
{
    std::fprintf(to, "usage: rxcal [--profile rx40m|rx9kw] [--port N | --device PATH] [--timeout MS] COMMAND [ARGS]\n\n"
                     "Without --port or --device the adapter is found by the port search.\n"
                     "Exit status: 0 success, 1 failure (the adapter answered Err or nothing), 2 usage error.\n\n"
                     "commands:\n");
    // Commands appear in rank order, as registered.
    for (const Command &c : commands())
        std::fprintf(to, "  %-34s %s\n", c.usage, c.summary);
}

} // namespace
} // namespace rxcal

int main(int argc, char **argv)
{
    using namespace rxcal;
    // Drawing the certificate needs the GUI side of Qt, without a screen when there is none.
    std::unique_ptr<QCoreApplication> application;
    // Checks the raw argv for an exact word anywhere, because the application type has to be
    // chosen before Qt has parsed the arguments.
    const auto given = [argc, argv](const char *word) {
        return std::any_of(argv + 1, argv + argc, [word](const char *a) { return std::strcmp(a, word) == 0; });
    };
    // A PDF is drawn for --pdf, or for run unless it is only checking or showing help; those need
    // QGuiApplication.
    const bool drawsPdf = given("--pdf") || (given("run") && !given("--check") && !given("--help"));
    if (drawsPdf) {
        // With no display and no platform chosen, the offscreen platform lets QGuiApplication
        // start on a machine without a screen.
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
            && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication &app = *application;
    Session s;
    // rx40m is the profile unless --profile names another.
    s.profile = rx::ProgramProfile::byId(QStringLiteral("rx40m"));
    // Options may stand before or after the command name; "--" ends them.
    QStringList args;
    const QStringList all = app.arguments().mid(1);
    for (int i = 0; i < all.size(); ++i) {
        const QString opt = all[i];
        if (opt == QLatin1String("--")) {
            args += all.mid(i + 1);
            break;
        }
        // --help and --version act only before the command name; after it they are passed on as
        // the command's arguments.
        if (opt == QLatin1String("--help") && args.isEmpty()) {
            usage(stdout);
            return Success;
        }
        if (opt == QLatin1String("--version") && args.isEmpty()) {
            std::printf("rxcal %s\n", rx::projectVersion);
            return Success;
        }
        // These four options take the following word as their value.
        static const QStringList withValue{QStringLiteral("--profile"), QStringLiteral("--port"),
                                           QStringLiteral("--device"), QStringLiteral("--timeout")};
        if (!withValue.contains(opt)) {
            args << opt;
            continue;
        }
        if (i + 1 >= all.size()) {
            std::fprintf(stderr, "rxcal: %s needs a value\n", qPrintable(opt));
            return Usage;
        }
        const QString value = all[++i];
        bool ok = true;
        if (opt == QLatin1String("--profile")) {
            s.profile = rx::ProgramProfile::byId(value);
            ok = s.profile != nullptr;
        } else if (opt == QLatin1String("--port")) {
            // Surrounding blanks are trimmed, so " 3 " gives port 3; the number must lie between
            // PortTable::firstPort and lastPort.
            s.port = value.trimmed().toInt(&ok, 10);
            ok = ok && s.port >= rx::PortTable::firstPort && s.port <= rx::PortTable::lastPort;
        } else if (opt == QLatin1String("--device")) {
            // An empty path (an unset variable in a script) must not fall back
            // on the port search, which would take whichever adapter answers.
            s.device = value;
            ok = !value.trimmed().isEmpty();
        } else {
            s.timeoutMs = value.toInt(&ok);
            // Zero is accepted; a negative value is refused.
            ok = ok && s.timeoutMs >= 0;
        }
        if (!ok) {
            std::fprintf(stderr, "rxcal: bad option %s \"%s\"\n", qPrintable(opt), qPrintable(value));
            return Usage;
        }
    }
    if (args.isEmpty()) {
        usage(stderr);
        return Usage;
    }
    // The first word that is not an option names the command; everything else becomes its
    // arguments.
    const QString name = args.takeFirst();
    s.args = args;
    for (const Command &c : commands()) {
        if (name == QLatin1String(c.name)) {
            // Only --help as the command's first argument prints that command's usage and summary
            // instead of running it.
            if (s.args.value(0) == QLatin1String("--help")) {
                std::printf("usage: rxcal %s\n%s\n", c.usage, c.summary);
                return Success;
            }
            return c.run(s);
        }
    }
    std::fprintf(stderr, "rxcal: unknown command %s\n", qPrintable(name));
    usage(stderr);
    return Usage;
}
