/*
 * Tests port tables and POSIX serial lines using temporary files and pseudo-terminals.
 * PortTable::load merges an operator's table file with claim files written by
 * PortTable::writeClaim, and pathFor answers per port number. PosixSerialDevice opens a line for
 * one user only and reports why an open failed. PosixPortProvider reloads its table through the
 * loader it was given whenever refresh is called.
 */
#include "link/porttable.h"
#include "link/posixserial.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace rx;

namespace {

// ASSERT_TRUE in this void helper returns only from the helper when the file cannot be opened, so
// the calling test goes on and fails later.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(PortTable, OperatorsTableWinsOverASimulatorClaim)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("ports.conf"));
    const QString claims = dir.filePath(QStringLiteral("claims"));
    // Padding around "=", a trailing "#" comment and an unparseable line are all tolerated; port
    // 16 is refused, so valid numbers stop below it.
    writeFile(table, "# comment\n 3 = /dev/ttyFAKE3  # trailing comment\n16=/dev/out-of-range\nbad line\n");
    const QString claimed = dir.filePath(QStringLiteral("pty"));
    writeFile(claimed, "");
    ASSERT_TRUE(PortTable::writeClaim(claims, 3, claimed));
    ASSERT_TRUE(PortTable::writeClaim(claims, 15, claimed));

    // Port 3 is in both the table and a claim and takes the table's path; port 15 is only claimed,
    // so it takes the claim's path.
    const PortTable t = PortTable::load(table, claims);
    EXPECT_EQ(t.pathFor(3), QStringLiteral("/dev/ttyFAKE3"));
    EXPECT_EQ(t.pathFor(15), claimed);
    EXPECT_TRUE(t.pathFor(16).isEmpty());
}

TEST(PortTable, ClaimOfAProcessThatIsGoneIsIgnored)
{
    QTemporaryDir dir;
    const QString claimed = dir.filePath(QStringLiteral("pty"));
    writeFile(claimed, "");
    QDir().mkpath(dir.filePath(QStringLiteral("claims")));
    // Process ids above the kernel's maximum never belong to a live process.
    writeFile(dir.filePath(QStringLiteral("claims/port-14.claim")), claimed.toUtf8() + "\n99999999\n");
    // The table file is never created, so only the claim could supply port 14.
    const PortTable t =
        PortTable::load(dir.filePath(QStringLiteral("none.conf")), dir.filePath(QStringLiteral("claims")));
    EXPECT_TRUE(t.pathFor(14).isEmpty());
}

TEST(PortTable, TemplateDocumentsTheFormatAndConfiguresNothing)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("sub/ports.conf"));
    // The table sits in a subdirectory that does not exist yet, so writeTemplate has to create it
    // for the file to appear.
    PortTable::writeTemplate(table);
    ASSERT_TRUE(QFile::exists(table));
    const PortTable t = PortTable::load(table, dir.filePath(QStringLiteral("claims")));
    for (const auto &e : t.entries())
        EXPECT_NE(e.source, PortTable::Source::Configured);
}

TEST(PosixSerial, ExchangesBytesOverAPseudoTerminal)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // ptsname gives the path of the slave side, which the device under test opens while the test
    // drives the master end.
    const QString path = QString::fromLocal8Bit(::ptsname(master));

    auto line = PosixSerialDevice::open(path);
    ASSERT_TRUE(line);
    EXPECT_FALSE(PosixSerialDevice::open(path)) << "a second program must not share the line";
    // Nothing has been written from the master yet, so a 10 ms wait reports no input.
    EXPECT_FALSE(line->waitForInput(10));

    ASSERT_TRUE(line->write(QByteArray("\x7d\x01\xff", 3)));
    char buf[8] = {};
    ASSERT_EQ(::read(master, buf, sizeof buf), 3); // raw: no translation of any byte
    EXPECT_EQ(QByteArray(buf, 3), QByteArray("\x7d\x01\xff", 3));

    ASSERT_EQ(::write(master, "\r\n\x00", 3), 3);
    ASSERT_TRUE(line->waitForInput(1000));
    EXPECT_EQ(line->readAll(), QByteArray("\r\n\x00", 3));
    // The first readAll drained everything pending, so the second one returns nothing.
    EXPECT_TRUE(line->readAll().isEmpty());
    ::close(master);
}

namespace {

// A pseudo-terminal's device side, as an adapter's serial line.
struct Pty {
    // path stays empty unless all three pseudo-terminal calls succeed, so callers check it before
    // use; the destructor closes only a master that opened.
    Pty()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            path = QString::fromLocal8Bit(::ptsname(master));
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
    int master = -1;
    QString path;
};

} // namespace

TEST(PosixSerial, OpenFailureSaysWhy)
{
    QTemporaryDir dir;
    const QString plainFile = dir.filePath(QStringLiteral("not-a-port"));
    writeFile(plainFile, "x");
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    // holder keeps the pty's line open, so the last case reports InUse.
    auto holder = PosixSerialDevice::open(pty.path);
    ASSERT_TRUE(holder);

    using F = PosixSerialDevice::OpenFailure;
    const struct {
        QString path;
        F why;
    } cases[] = {
        {dir.filePath(QStringLiteral("ttyUSB9")), F::NoDevice},
        {QString(), F::NoDevice},
        {plainFile, F::NotSerialPort},
        {dir.path(), F::NotSerialPort},
        {pty.path, F::InUse},
    };
    for (const auto &c : cases) {
        F why = F::None;
        EXPECT_FALSE(PosixSerialDevice::open(c.path, &why)) << c.path.toStdString();
        EXPECT_EQ(why, c.why) << c.path.toStdString();
        EXPECT_FALSE(PosixSerialDevice::describe(why).isEmpty());
    }
    EXPECT_EQ(readFile(plainFile), QByteArray("x")) << "a regular file is not written to";
}

TEST(PosixPortProvider, ReadsTheTableAfreshAtEveryRefresh)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("ports.conf"));
    const QString claims = dir.filePath(QStringLiteral("claims"));
    Pty first, second;
    // High numbers: devices found on the machine fill the low ones.
    writeFile(table, "14=" + QFile::encodeName(first.path) + "\n");
    // The provider gets a loader rather than a table, so each refresh reads ports.conf again from
    // disk.
    PosixPortProvider ports([&] { return PortTable::load(table, claims); });
    EXPECT_TRUE(ports.open(14));
    EXPECT_FALSE(ports.open(15));

    // An adapter plugged in, another gone: the table file changes.
    writeFile(table, "15=" + QFile::encodeName(second.path) + "\n");
    ports.refresh();
    EXPECT_NE(ports.table().pathFor(14), first.path) << "a stale device path is not probed";
    EXPECT_TRUE(ports.open(15));
}
