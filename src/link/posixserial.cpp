#include "link/posixserial.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace rx {

std::unique_ptr<PosixSerialDevice> PosixSerialDevice::open(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // Two programs on one adapter would garble each other's exchanges.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return nullptr;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B38400);
    ::cfsetospeed(&tio, B38400);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<PosixSerialDevice>(new PosixSerialDevice(fd));
}

PosixSerialDevice::~PosixSerialDevice()
{
    ::close(fd_);
}

QByteArray PosixSerialDevice::readAll()
{
    QByteArray out;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<qsizetype>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return out;
    }
}

bool PosixSerialDevice::write(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent));
        if (n > 0) {
            sent += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0)
                return false;
        } else {
            return false;
        }
    }
    return ::tcdrain(fd_) == 0;
}

bool PosixSerialDevice::waitForInput(int timeoutMs)
{
    using namespace std::chrono;
    const auto end = steady_clock::now() + milliseconds(timeoutMs);
    for (;;) {
        const int left = static_cast<int>(duration_cast<milliseconds>(end - steady_clock::now()).count());
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, std::max(0, left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        if (p.revents & POLLIN)
            return true;
        // Hang-up without data (the other end of a pseudo-terminal went away):
        // sleep out the wait instead of spinning on a descriptor that stays ready.
        if (left > 0)
            std::this_thread::sleep_for(milliseconds(left));
        return false;
    }
}

std::unique_ptr<SerialDevice> PosixPortProvider::open(int portNumber)
{
    return PosixSerialDevice::open(table_.pathFor(portNumber));
}

} // namespace rx
