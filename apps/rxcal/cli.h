#pragma once

#include "common/clock.h"
#include "common/programprofile.h"
#include "common/statussink.h"
#include "link/adapterconnector.h"
#include "link/adapterlink.h"
#include "link/posixserial.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>

namespace rxcal {

enum Exit { Success = 0, Failure = 1, Usage = 2 };

// Status texts go to standard error, so standard output carries only results.
class StderrStatus final : public rx::StatusSink {
public:
    void showStatus(const QString &text) override
    {
        if (!text.isEmpty())
            std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }
};

// The options every subcommand shares, and the link they lead to.
struct Session {
    const rx::ProgramProfile *profile = nullptr;
    int port = 0;       // --port N
    QString device;     // --device PATH
    int timeoutMs = -1; // --timeout MS; -1: the command's own
    QStringList args;   // what is left after the options

    rx::SystemClock clock;
    // The clock the link is built on when set (a run's time book over `clock`).
    rx::Clock *clockOverride = nullptr;
    StderrStatus status;
    std::unique_ptr<rx::PosixPortProvider> ports;
    std::unique_ptr<rx::AdapterLink> link;

    // Opens the named port or device; without either, the port search and
    // connect loop finds the adapter. False (with a message) when nothing answers.
    bool connect();
    int timeout(int fallback) const { return timeoutMs >= 0 ? timeoutMs : fallback; }
};

struct Command {
    int rank; // place in the usage listing
    const char *name;
    const char *usage;
    const char *summary;
    std::function<int(Session &)> run;
};

// Every subcommand, in listing order. Each file that implements subcommands
// adds them with a static CommandRegistration.
const std::vector<Command> &commands();

struct CommandRegistration {
    explicit CommandRegistration(std::initializer_list<Command> added);
};
void printOut(const QString &text);

} // namespace rxcal
