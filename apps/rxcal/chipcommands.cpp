// Subcommands of the chip registers: read, write, dump, burn.

#include "cli.h"

#include "chip/eepromburn.h"
#include "chip/fullread.h"
#include "chip/owiaccess.h"
#include "chip/ramimage.h"
#include "common/prompt.h"
#include "consoleview.h"
#include "link/commands.h"

#include <optional>

namespace rxcal {

namespace {

// Register addresses run from 0x00 to 0xFF.
constexpr int registerCount = 0x100;
constexpr int relayBytes = 4; // the relay reads and writes at most four registers at once

// "80", "0x80", "a5": a register address 00-FF.
std::optional<int> parseAddress(QString text)
{
    // The address is always hexadecimal, with or without 0x: "80" is 128 and "a5" is 165. The
    // isEmpty test refuses a bare "0x".
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    bool ok = false;
    const int v = text.toInt(&ok, 16);
    return ok && !text.isEmpty() && v >= 0 && v < registerCount ? std::optional<int>(v) : std::nullopt;
}

// "200" or "0xC8": a byte value.
std::optional<int> parseByte(const QString &text)
{
    bool ok = false;
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    // A byte is decimal unless it starts with 0x: "200" and "0xC8" are both 200, while "C8"
    // without the prefix is refused.
    const int v = hex ? text.mid(2).toInt(&ok, 16) : text.toInt(&ok, 10);
    return ok && v >= 0 && v <= 0xFF ? std::optional<int>(v) : std::nullopt;
}

int usageError(const char *what)
{
    std::fprintf(stderr, "rxcal: %s\n", what);
    return Usage;
}

int failed()
{
    printOut(rx::cmd::Err);
    return Failure;
}

int readCommand(Session &s)
{
    if (s.args.size() != 2)
        return usageError("read takes ADDR (hexadecimal) and COUNT (decimal)");
    const auto address = parseAddress(s.args[0]);
    bool ok = false;
    const int count = s.args[1].toInt(&ok, 10);
    // COUNT must keep the last register within FF: from F0 a COUNT of 16 reads up to FF, and 17 is
    // refused.
    if (!address || !ok || count < 1 || *address + count > registerCount)
        return usageError("read: ADDR 00-FF and COUNT from 1 up to the last register FF");
    if (!s.connect())
        return failed();

    QStringList values;
    // The read is split into chunks of at most four registers. ADDR 80 with COUNT 10 sends reads
    // of four at 0x80, four at 0x84 and two at 0x88.
    for (int a = *address; a < *address + count; a += relayBytes) {
        const int n = std::min(relayBytes, *address + count - a);
        const QString reply = s.link->PC_COMMAND(rx::chip::OwiAccess::readCommand(a, n), s.timeout(500));
        if (reply == rx::cmd::Err)
            return failed();
        // The reply must hold exactly n byte values; otherwise the command prints Err and shows
        // the reply on standard error.
        const auto bytes = rx::chip::OwiAccess::exactBytes(reply, n);
        if (!bytes) {
            std::fprintf(stderr,
                         "rxcal: the reply to a read of %d register(s) at %02X does not hold %d byte value(s): %s\n", n,
                         a, n, qPrintable(reply));
            return failed();
        }
        // Values are only collected here and printed once every chunk has succeeded, so a failure
        // prints Err and no values.
        for (int v : *bytes)
            values << QString::number(v);
    }
    printOut(values.join(QLatin1Char(' ')));
    return Success;
}

int writeCommand(Session &s)
{
    if (s.args.size() < 2)
        return usageError("write takes ADDR (hexadecimal) and one or more BYTEs (decimal or 0x-hexadecimal)");
    const auto address = parseAddress(s.args[0]);
    if (!address)
        return usageError("write: ADDR is a register address 00-FF in hexadecimal");
    std::vector<int> bytes;
    for (const QString &text : s.args.mid(1)) {
        const auto b = parseByte(text);
        if (!b) {
            std::fprintf(stderr, "rxcal: write: %s is not a byte (0-255 or 0x00-0xFF)\n", qPrintable(text));
            return Usage;
        }
        bytes.push_back(*b);
    }
    if (*address + static_cast<int>(bytes.size()) > registerCount)
        return usageError("write: the bytes run past register FF");
    if (!s.connect())
        return failed();

    rx::chip::RamImage image(*s.profile);
    rx::chip::OwiAccess owi(*s.link, image);
    bool allAnswered = true;
    // Each chunk of up to four bytes is placed in the image at its addresses, and then OWI_WRITE
    // is called with the start address as two upper-case hex digits and n - 1. Six bytes at 0x90
    // go as 0x90 with 3, then 0x94 with 1.
    for (std::size_t k = 0; k < bytes.size(); k += relayBytes) {
        const int a = *address + static_cast<int>(k);
        const int n = std::min<int>(relayBytes, static_cast<int>(bytes.size() - k));
        for (int j = 0; j < n; ++j)
            image.set(a + j, static_cast<std::uint8_t>(bytes[k + j]));
        const QString reply = owi.OWI_WRITE(QStringLiteral("%1").arg(a, 2, 16, QLatin1Char('0')).toUpper(), n - 1);
        printOut(reply);
        // The command keeps writing after an Err reply and prints every reply; it exits with
        // Failure when any reply was Err.
        allAnswered = allAnswered && reply != rx::cmd::Err;
    }
    return allAnswered ? Success : Failure;
}

// Rows of sixteen registers from `first` to `last`, two hexadecimal digits
// each; registers outside [readFirst, readLast] were not read and show "--".
void printTable(const rx::chip::RamImage &image, int readFirst, int readLast)
{
    QString header = QStringLiteral("Addr");
    for (int c = 0; c < 16; ++c)
        header += QStringLiteral("  %1").arg(c, 0, 16).toUpper();
    printOut(header);
    // The first row starts at readFirst rounded down to a multiple of 16. With readFirst 0x80 and
    // readLast 0xDB, rows 0080 to 00D0 are printed and DC-DF show "--".
    for (int row = readFirst & ~0xF; row <= readLast; row += 16) {
        QString line = QStringLiteral("%1").arg(row, 4, 16, QLatin1Char('0')).toUpper();
        for (int a = row; a < row + 16; ++a) {
            line += QLatin1Char(' ');
            line += a >= readFirst && a <= readLast
                        ? QStringLiteral("%1").arg(image.at(a), 2, 16, QLatin1Char('0')).toUpper()
                        : QStringLiteral("--");
        }
        printOut(line);
    }
}

int dumpCommand(Session &s)
{
    if (!s.args.isEmpty())
        return usageError("dump takes no arguments");
    if (!s.connect())
        return Failure;
    rx::chip::RamImage image(*s.profile);
    rx::chip::OwiAccess owi(*s.link, image);
    ConsoleView view(s.status);
    rx::chip::FullRead read(owi, view);
    switch (read.OWI_READ_ALL(QStringLiteral("1"))) {
    case rx::chip::FullRead::Result::Done:
        // The printed range ends at the last group's start plus its size minus one, the last
        // register the full read covers.
        printTable(image, rx::chip::FullRead::firstGroup,
                   rx::chip::FullRead::lastGroup + rx::chip::FullRead::groupSize - 1);
        return Success;
    case rx::chip::FullRead::Result::Unreachable:
        std::fprintf(stderr, "rxcal: the board does not answer (register CF)\n");
        return Failure;
    // Only this result prints no message here.
    case rx::chip::FullRead::Result::ChipNotAnswering: return Failure;
    case rx::chip::FullRead::Result::GroupFailed:
        std::fprintf(stderr, "rxcal: registers %02X-%02X did not answer in %d tries\n", read.failedGroup(),
                     read.failedGroup() + rx::chip::FullRead::groupSize - 1, rx::chip::FullRead::triesPerGroup);
        return Failure;
    }
    // Reached only by a result value that is not one of the cases above.
    return Failure;
}

int burnCommand(Session &s)
{
    if (!s.args.isEmpty())
        return usageError("burn takes no arguments");
    if (!s.connect())
        return Failure;
    rx::chip::RamImage image(*s.profile);
    rx::chip::OwiAccess owi(*s.link, image);
    ConsoleView view(s.status);
    rx::chip::EepromBurn burn(owi, view);
    const auto result = burn.burn();
    // Only Unreachable gets a message here; any other result except Done exits with Failure
    // silently.
    if (result == rx::chip::EepromBurn::Result::Unreachable)
        std::fprintf(stderr, "rxcal: the board does not answer (register CF); nothing was burnt\n");
    return result == rx::chip::EepromBurn::Result::Done ? Success : Failure;
}

} // namespace

// dump and burn take no arguments; read and write check theirs before connecting.
const CommandRegistration chipCommands{
    {20, "read", "read ADDR COUNT",
     "read COUNT registers from hexadecimal ADDR; print their values in decimal, blank-separated",
     [](Session &s) { return readCommand(s); }},
    {21, "write", "write ADDR BYTE...",
     "write bytes (decimal or 0x-hexadecimal) to registers from hexadecimal ADDR; print each reply",
     [](Session &s) { return writeCommand(s); }},
    {22, "dump", "dump", "full read of the chip's configuration; print 0x80-0xDB as a 16-per-line hexadecimal table",
     [](Session &s) { return dumpCommand(s); }},
    {23, "burn", "burn",
     "copy the chip's registers into its EEPROM and release the chip; exit 0 when the burn finished",
     [](Session &s) { return burnCommand(s); }},
};

} // namespace rxcal
