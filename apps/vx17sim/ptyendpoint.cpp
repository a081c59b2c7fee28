/*
 * Opens a pseudo-terminal pair and serves its master side. open allocates, unlocks and names the
 * pair, holds the slave open in raw mode at 38400 baud, and makes the master non-blocking.
 * readAvailable drains the master until it would block. write sends every byte, waiting on poll
 * while the master is full, and can space the bytes one character time apart.
 */
#include "ptyendpoint.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

PtyEndpoint::~PtyEndpoint()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

bool PtyEndpoint::open()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Any failed step returns false, leaving the descriptors already opened for the destructor to
    // close.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return false;
    const char *name = ::ptsname(master_);
    if (!name)
        return false;
    path_ = QString::fromLocal8Bit(name);
    // The slave is opened here only so its settings can be made and so the pair stays alive
    // between programs.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0)
        return false;
    // Raw from the start: no echo of replies back to us, no line editing.
    termios tio{};
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B38400);
    ::cfsetospeed(&tio, B38400);
    ::tcsetattr(slave_, TCSANOW, &tio);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

QByteArray PtyEndpoint::readAvailable()
{
    QByteArray out;
    char buf[256];
    for (;;) {
        // EINTR is retried. End of data, EAGAIN from the non-blocking master or any other error
        // stops the loop and returns what was gathered so far.
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0)
            out.append(buf, static_cast<qsizetype>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return out;
    }
}

bool PtyEndpoint::write(const QByteArray &bytes, bool paced)
{
    // One character time is 10 × 1000 / 38400 ≈ 0.2604 ms, which gives 260416 ns per byte.
    const long byteNs = static_cast<long>(characterTimeMs * 1e6);
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype len = paced ? 1 : bytes.size() - i;
        const ssize_t n = ::write(master_, bytes.constData() + i, static_cast<size_t>(len));
        // A full master waits up to 100 ms for room and then tries the same bytes again.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        if (n <= 0)
            return false;
        i += n;
        // Pacing advances an absolute deadline, so time spent writing does not add up over a
        // reply. No sleep follows the last byte.
        if (paced && i < bytes.size()) {
            next.tv_nsec += byteNs;
            if (next.tv_nsec >= 1000000000L) {
                next.tv_nsec -= 1000000000L;
                ++next.tv_sec;
            }
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
    }
    return true;
}
