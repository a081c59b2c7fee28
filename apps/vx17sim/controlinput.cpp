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
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
        notifier_.setEnabled(false); // end of input: the bench keeps running
        return;
    }
    buffer_.append(buf, static_cast<qsizetype>(n));
    for (qsizetype nl; (nl = buffer_.indexOf('\n')) >= 0;) {
        const QString line = QString::fromUtf8(buffer_.left(nl)).trimmed();
        buffer_.remove(0, nl + 1);
        if (line == QLatin1String("quit") || line == QLatin1String("exit")) {
            emit quitRequested();
            return;
        }
        const QString reply = control_.run(line);
        if (!reply.isEmpty())
            std::printf("%s\n", reply.toUtf8().constData());
        std::fflush(stdout);
        emit commandRun(line, reply);
    }
}
