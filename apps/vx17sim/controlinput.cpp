/*
 * Reads bench commands from standard input when a QSocketNotifier reports it readable, and gathers
 * bytes into whole lines. Each line is run through SimControl, any reply is printed, and
 * commandRun is emitted; "quit" or "exit" emits quitRequested instead.
 */
#include "controlinput.h"

#include <cstdio>

#include <unistd.h>

ControlInput::ControlInput(rx::sim::SimControl &control, QObject *parent)
    : QObject(parent), control_(control), notifier_(STDIN_FILENO, QSocketNotifier::Read)
{
    connect(&notifier_, &QSocketNotifier::activated, this, &ControlInput::onReadable);
}

void ControlInput::onReadable()
{
    char buf[512];
    // One read per notification. Several lines in a single chunk are all handled by the loop, and
    // a partial line waits in buffer_ for more bytes.
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
        notifier_.setEnabled(false); // end of input: the bench keeps running
        return;
    }
    buffer_.append(buf, static_cast<qsizetype>(n));
    for (;;) {
        const qsizetype nl = buffer_.indexOf('\n');
        if (discarding_) {
            if (nl < 0) {
                buffer_.clear();
                return;
            }
            buffer_.remove(0, nl + 1);
            discarding_ = false;
            continue;
        }
        // Pending bytes with no newline count too: 5000 of them set discarding_, and everything up
        // to the next newline is dropped.
        if (nl < 0 ? buffer_.size() > maxLineBytes : nl > maxLineBytes) {
            std::fprintf(stderr, "vx17sim: a command line longer than %lld bytes was dropped\n",
                         static_cast<long long>(maxLineBytes));
            discarding_ = true;
            continue;
        }
        if (nl < 0)
            return;
        const QString line = QString::fromUtf8(buffer_.left(nl)).trimmed();
        buffer_.remove(0, nl + 1);
        if (line == QLatin1String("quit") || line == QLatin1String("exit")) {
            emit quitRequested();
            // Lines after quit in the same chunk stay in buffer_ and are never run.
            return;
        }
        const QString reply = control_.run(line);
        if (!reply.isEmpty())
            std::printf("%s\n", reply.toUtf8().constData());
        std::fflush(stdout);
        emit commandRun(line, reply);
    }
}
