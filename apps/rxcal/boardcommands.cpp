// Subcommands of the board data space: board-read, board-write.

#include "cli.h"

#include "board/boardaccess.h"
#include "board/itemcodec.h"
#include "chip/owiaccess.h"
#include "chip/ramimage.h"
#include "link/commands.h"

#include <optional>

namespace rxcal {

namespace {

// The flag may stand anywhere among the arguments; takeActivate removes every copy before the
// positional count is checked.
const QString activateOption = QStringLiteral("--activate");

int usageError(const QString &message)
{
    std::fprintf(stderr, "rxcal: %s\n", qPrintable(message));
    return Usage;
}

struct Item {
    int address = 0;
    rx::board::ValueType type = rx::board::ValueType::U8;
};

// Checks the address, then the type, then the item's extent, and returns the first failure as the
// user's message in problem. The extent check keeps the item's last byte, address + itemSize - 1,
// within BoardAccess::lastDataAddress; a two-byte item that starts at the last data address ends
// one byte past it and is refused.
std::optional<Item> itemFrom(const QString &addressText, const QString &typeText, QString &problem)
{
    const auto address = rx::board::parseBoardAddress(addressText);
    if (!address) {
        problem = QStringLiteral("bad board address %1 (decimal, or hexadecimal with 0x; 0-255)").arg(addressText);
        return std::nullopt;
    }
    // The type is matched upper-cased, so "u16" and "uf" are accepted as well.
    const auto type = rx::board::valueTypeFromText(typeText.toUpper());
    if (!type) {
        problem = QStringLiteral("bad type %1 (U8, U16, U16-, U16+ or UF)").arg(typeText);
        return std::nullopt;
    }
    if (*address + rx::board::itemSize(*type) - 1 > rx::board::BoardAccess::lastDataAddress) {
        problem =
            QStringLiteral("a %1 item at %2 runs past address 255").arg(rx::board::valueTypeText(*type)).arg(*address);
        return std::nullopt;
    }
    return Item{*address, *type};
}

// The link, the register image as the byte buffer, and the board procedures on them.
class BoardSession {
public:
    // Members are built in declaration order: image_ first, then owi_ over the link and image_,
    // then board_ over owi_; declaring them in another order would pass unbuilt objects to these
    // constructors.
    explicit BoardSession(Session &s) : image_(*s.profile), owi_(*s.link, image_), board_(owi_) {}
    rx::board::BoardAccess &board() { return board_; }

private:
    rx::chip::RamImage image_;
    rx::chip::OwiAccess owi_;
    rx::board::BoardAccess board_;
};

// Takes --activate out of the arguments; true when it was there.
bool takeActivate(QStringList &args)
{
    return args.removeAll(activateOption) > 0;
}

// Wakes the board first when asked: RX40_ACT in program RX-40M, command 170 otherwise.
bool ready(BoardSession &board, bool activate)
{
    // Without --activate this returns true and sends nothing to the board.
    if (activate && !board.board().activateBoard()) {
        std::fprintf(stderr, "rxcal: the board did not answer its activation\n");
        return false;
    }
    return true;
}

int boardRead(Session &s)
{
    const bool activate = takeActivate(s.args);
    // Arguments are counted only after --activate is removed, so "board-read --activate 10 U8"
    // still holds two arguments.
    if (s.args.size() != 2)
        return usageError(QStringLiteral("board-read takes an address and a type"));
    QString problem;
    const auto item = itemFrom(s.args[0], s.args[1], problem);
    if (!item)
        return usageError(problem);
    // Every argument is checked before connecting, so a usage error never touches the link.
    if (!s.connect()) {
        printOut(rx::cmd::Err);
        return Failure;
    }
    BoardSession session(s);
    if (!ready(session, activate)) {
        printOut(rx::cmd::Err);
        return Failure;
    }
    // Program RX-40M reads its board with the little-endian procedure, as its board window does.
    const QString type = rx::board::valueTypeText(item->type);
    const QString value = s.profile->hasRx40Procedures ? session.board().RX_4x_RD(item->address, type)
                                                       : session.board().RX_9K_RD(item->address, type);
    printOut(value);
    // The value is printed either way; the exit code is Failure only when the reply is the Err
    // text.
    return value == rx::cmd::Err ? Failure : Success;
}

int boardWrite(Session &s)
{
    const bool activate = takeActivate(s.args);
    if (s.args.size() != 3)
        return usageError(QStringLiteral("board-write takes an address, a value and a type"));
    QString problem;
    const auto item = itemFrom(s.args[0], s.args[2], problem);
    if (!item)
        return usageError(problem);
    const QString &value = s.args[1];
    // The value is encoded only to refuse bad input before connecting; the encoded bytes are not
    // used, and the write below sends the value text itself.
    switch (rx::board::encodeItem(value, item->type, s.profile->boardByteOrder).status) {
    case rx::board::EncodeStatus::NotWritable:
        return usageError(
            QStringLiteral("%1 items are read-only; write them as U16").arg(rx::board::valueTypeText(item->type)));
    case rx::board::EncodeStatus::OutOfRange:
        // An out-of-range UF is a value that is not a single-precision number; for the other types
        // it is one that does not round to a 32-bit integer.
        return usageError(item->type == rx::board::ValueType::UF
                              ? QStringLiteral("%1 is no single-precision number").arg(value)
                              : QStringLiteral("%1 does not round to a 32-bit integer").arg(value));
    case rx::board::EncodeStatus::Ok: break;
    }
    if (!s.connect()) {
        printOut(rx::cmd::Err);
        return Failure;
    }
    BoardSession session(s);
    if (!ready(session, activate)) {
        printOut(rx::cmd::Err);
        return Failure;
    }
    // The write goes through RX9K_DAT_WR in every profile, with the original value text and the
    // type's text form.
    const QString reply = session.board().RX9K_DAT_WR(item->address, value, rx::board::valueTypeText(item->type));
    printOut(reply);
    return reply == rx::cmd::Err ? Failure : Success;
}

} // namespace

// Each entry holds a number, the command name, its usage line, its help text and the handler that
// gets the session.
const CommandRegistration boardCommands{
    {40, "board-read", "board-read ADDR TYPE",
     "read a board data item in the profile's byte order; ADDR decimal or 0x-hex, TYPE U8 U16 U16- U16+ UF; "
     "--activate wakes the board first",
     [](Session &s) { return boardRead(s); }},
    {41, "board-write", "board-write ADDR VALUE TYPE",
     "write a board data item (TYPE U8 U16 UF); print the reply; --activate as above. "
     "Kept over power-off only after board command 51",
     [](Session &s) { return boardWrite(s); }},
};

} // namespace rxcal
