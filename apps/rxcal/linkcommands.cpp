// Subcommands of the adapter link: ports, send, cmd, connect.

#include "cli.h"

#include "link/commands.h"

namespace rxcal {

namespace {

// Prints the reply as it stands and derives the exit status from it: Failure only when the text
// equals rx::cmd::Err, Success for any other text, an empty one included.
int printReply(const QString &reply)
{
    printOut(reply);
    return reply == rx::cmd::Err ? Failure : Success;
}

// Reads the default port table together with its claims folder, prints a "#" line naming the table
// file, then one tab-separated line per entry: number, connector entry name, device path and where
// the entry came from.
int ports(Session &)
{
    const rx::PortTable table =
        rx::PortTable::load(rx::PortTable::defaultTableFile(), rx::PortTable::defaultClaimsDir());
    printOut(QStringLiteral("# port table: %1").arg(rx::PortTable::defaultTableFile()));
    for (const auto &e : table.entries())
        printOut(QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(e.number)
                     .arg(rx::AdapterConnector::entryFor(e.number), e.path, rx::toString(e.source)));
    return Success;
}

int send(Session &s, bool dashForm)
{
    if (s.args.size() != 1) {
        std::fprintf(stderr, "rxcal: %s takes one command text\n", dashForm ? "cmd" : "send");
        return Usage;
    }
    // With no adapter reached, the Err text is still printed on standard output, so a script sees
    // the same result line and exit status as when the adapter itself answers Err.
    if (!s.connect())
        return printReply(rx::cmd::Err);
    // 500 ms unless --timeout was given.
    const int timeout = s.timeout(500);
    // dashForm picks PC_COMMAND, which takes the dash form, over Comm_Send, which sends the text
    // unchanged.
    return printReply(dashForm ? s.link->PC_COMMAND(s.args.first(), timeout)
                               : s.link->Comm_Send(s.args.first(), timeout));
}

int connect(Session &s)
{
    // Clearing both forces Session::connect into the port search even when --port or --device was
    // given.
    s.port = 0;
    s.device.clear();
    if (!s.connect())
        return Failure;
    const QString entry = rx::AdapterConnector::entryFor(s.link->portNumber());
    printOut(QStringLiteral("%1\t%2").arg(entry, s.ports->table().pathFor(s.link->portNumber())));
    return Success;
}

} // namespace

// Ranks 10 to 13 place these four in the usage listing; the registration runs during static
// initialisation, before main.
const CommandRegistration linkCommands{
    {10, "ports", "ports", "list port numbers, their devices and where each came from",
     [](Session &s) { return ports(s); }},
    {11, "send", "send TEXT", "send TEXT to the adapter as it stands; print the reply payload",
     [](Session &s) { return send(s, false); }},
    {12, "cmd", "cmd DASHFORM", "send a dash form such as OWIR-80-03 in parameter letters; print the reply",
     [](Session &s) { return send(s, true); }},
    {13, "connect", "connect", "run the port search and connect loop; print the port that answered",
     [](Session &s) { return connect(s); }},
};

} // namespace rxcal
