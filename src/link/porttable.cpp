/*
 * Builds the map from port numbers 1 to 15 to device paths and keeps the files that feed it. load
 * merges three inputs, strongest first: the operator's table file, then claim files whose process
 * is still alive, then serial nodes found under /dev, which fill the lowest free numbers. A
 * simulator publishes a number with writeClaim and withdraws it with removeClaim. The claim file
 * holds the device path on its first line and the process id on its second, the layout readClaims
 * expects.
 */
#include "link/porttable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

#include <fcntl.h>
#include <linux/serial.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace rx {

namespace {

bool validNumber(int n)
{
    return n >= PortTable::firstPort && n <= PortTable::lastPort;
}

// "N=/dev/path" lines; "#" starts a comment.
std::map<int, QString> readTableFile(const QString &file)
{
    std::map<int, QString> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QTextStream in(&f);
    while (!in.atEnd()) {
        QString line = in.readLine();
        // Everything from the first "#" is dropped; without one, indexOf gives -1 and left keeps
        // the whole line.
        line = line.left(line.indexOf(QLatin1Char('#'))).trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines without "=" or with nothing before it are skipped.
        if (eq <= 0)
            continue;
        bool ok = false;
        const int n = line.left(eq).trimmed().toInt(&ok);
        const QString path = line.mid(eq + 1).trimmed();
        // A number repeated later in the file replaces the earlier path; numbers outside 1-15 and
        // empty paths are ignored.
        if (ok && validNumber(n) && !path.isEmpty())
            out[n] = path;
    }
    return out;
}

bool processAlive(qint64 pid)
{
    // Signal 0 only tests whether the process exists; EPERM means it exists but belongs to another
    // user.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

std::map<int, QString> readClaims(const QString &dir)
{
    std::map<int, QString> out;
    for (int n = PortTable::firstPort; n <= PortTable::lastPort; ++n) {
        QFile f(QDir(dir).filePath(QStringLiteral("port-%1.claim").arg(n)));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QStringList parts = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // A claim counts only while its process runs and its device path exists, so a claim file
        // left by a process that ended is ignored.
        if (parts.size() >= 2 && processAlive(parts[1].trimmed().toLongLong()) && QFileInfo::exists(parts[0].trimmed()))
            out[n] = parts[0].trimmed();
    }
    return out;
}

// A legacy UART node exists for every possible port; only count it when the
// kernel found hardware behind it.
bool hasUartHardware(const QString &path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    serial_struct info{};
    // PORT_UNKNOWN is what the kernel reports for a node with no UART behind it.
    const bool real = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return real;
}

QStringList sortedNodes(const QString &pattern)
{
    QDir dev(QStringLiteral("/dev"));
    QStringList names = dev.entryList({pattern}, QDir::System | QDir::Files);
    // Shorter names sort first, so ttyUSB2 comes before ttyUSB10.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
    QStringList out;
    for (const QString &n : names)
        out << dev.filePath(n);
    return out;
}

} // namespace

QString toString(PortTable::Source source)
{
    switch (source) {
    case PortTable::Source::Configured: return QStringLiteral("table");
    case PortTable::Source::Claimed: return QStringLiteral("simulator");
    case PortTable::Source::Detected: return QStringLiteral("detected");
    }
    return {};
}

std::vector<QString> PortTable::detectSerialDevices()
{
    std::vector<QString> found;
    // USB adapters, ttyUSB then ttyACM, are listed before the ttyS ports, and this order decides
    // which detected device gets the lower number.
    for (const QString &pattern : {QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")})
        for (const QString &p : sortedNodes(pattern))
            found.push_back(p);
    for (const QString &p : sortedNodes(QStringLiteral("ttyS*")))
        if (hasUartHardware(p))
            found.push_back(p);
    return found;
}

PortTable PortTable::load(const QString &tableFile, const QString &claimsDir)
{
    PortTable t;
    for (const auto &[n, path] : readTableFile(tableFile))
        t.entries_[n] = {n, path, Source::Configured};
    // Claims only take numbers the table file left free.
    for (const auto &[n, path] : readClaims(claimsDir))
        if (!t.entries_.count(n))
            t.entries_[n] = {n, path, Source::Claimed};

    // Paths are compared as written, so a detected node that the table or a claim already named is
    // not numbered a second time.
    std::vector<QString> taken;
    for (const auto &[n, e] : t.entries_)
        taken.push_back(e.path);
    int next = firstPort;
    for (const QString &path : detectSerialDevices()) {
        if (std::find(taken.begin(), taken.end(), path) != taken.end())
            continue;
        // Detected devices take the lowest free numbers in order: with 1 and 3 configured, the
        // first two new devices become 2 and 4; once 15 is taken, the remaining devices are left
        // out.
        while (next <= lastPort && t.entries_.count(next))
            ++next;
        if (next > lastPort)
            break;
        t.entries_[next] = {next, path, Source::Detected};
    }
    return t;
}

PortTable PortTable::fromEntries(const std::map<int, QString> &configured)
{
    PortTable t;
    // Numbers outside 1-15 are dropped, and no claims or detected devices are added.
    for (const auto &[n, path] : configured)
        if (validNumber(n))
            t.entries_[n] = {n, path, Source::Configured};
    return t;
}

QString PortTable::pathFor(int number) const
{
    const auto it = entries_.find(number);
    // An unknown number gives an empty path.
    return it == entries_.end() ? QString() : it->second.path;
}

std::vector<PortTable::Entry> PortTable::entries() const
{
    std::vector<Entry> out;
    // Entries come out in ascending port number, the map's order.
    for (const auto &[n, e] : entries_)
        out.push_back(e);
    return out;
}

QString PortTable::defaultTableFile()
{
    // A non-empty RX500_PORTS names the table file directly.
    const QByteArray env = qgetenv("RX500_PORTS");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/rx500/ports.conf");
}

QString PortTable::defaultClaimsDir()
{
    const QByteArray env = qgetenv("RX500_RUNTIME_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime location, the temporary folder is used.
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/rx500");
}

bool PortTable::writeClaim(const QString &claimsDir, int number, const QString &devicePath)
{
    // Fails for a number outside 1-15 or when the folder cannot be created; an existing claim for
    // the same number is overwritten.
    if (!validNumber(number) || !QDir().mkpath(claimsDir))
        return false;
    QFile f(QDir(claimsDir).filePath(QStringLiteral("port-%1.claim").arg(number)));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    // Path, newline, this process's id, newline: the two lines readClaims checks.
    f.write(devicePath.toUtf8() + '\n' + QByteArray::number(static_cast<qint64>(::getpid())) + '\n');
    return true;
}

void PortTable::removeClaim(const QString &claimsDir, int number)
{
    QFile::remove(QDir(claimsDir).filePath(QStringLiteral("port-%1.claim").arg(number)));
}

void PortTable::writeTemplate(const QString &tableFile)
{
    // An existing table is never overwritten.
    if (QFileInfo::exists(tableFile))
        return;
    QDir().mkpath(QFileInfo(tableFile).absolutePath());
    QFile f(tableFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    f.write("# Port numbers 1-15 as the programs show them (COM01 ... COM015).\n"
            "# One line per port: NUMBER=DEVICE, for example\n"
            "#   1=/dev/ttyUSB0\n"
            "#   2=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0\n"
            "# Numbers not listed here are taken by a running simulator's claim or\n"
            "# given to the serial devices found on this computer, USB adapters first.\n");
}

} // namespace rx
