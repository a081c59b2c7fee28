/*
 * Opens a tty as a raw 38400-baud line, locks it, and then reads, writes and waits on it through a
 * non-blocking descriptor. open reports each failure as an OpenFailure, which describe turns into
 * status-bar text. PosixPortProvider opens port numbers through its port table and keeps the
 * reason the last open failed.
 */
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

QString PosixSerialDevice::describe(OpenFailure failure)
{
    switch (failure) {
    case OpenFailure::None: return {};
    case OpenFailure::NoDevice: return QStringLiteral("没有这个设备");
    case OpenFailure::NotSerialPort: return QStringLiteral("不是串口设备");
    case OpenFailure::PermissionDenied: return QStringLiteral("没有打开串口的权限");
    case OpenFailure::InUse: return QStringLiteral("串口被其他程序占用");
    case OpenFailure::Other: return QStringLiteral("串口无法设置");
    }
    return {};
}

std::unique_ptr<PosixSerialDevice> PosixSerialDevice::open(const QString &path, OpenFailure *why)
{
    OpenFailure ignored = OpenFailure::None;
    // When the caller passes no pointer, failures go to a local variable, so every branch below
    // can assign without checking.
    OpenFailure &failure = why ? *why : ignored;
    failure = OpenFailure::None;
    // Closes a descriptor that was already opened before reporting the failure, so no failed open
    // leaks one.
    auto fail = [&](int fd, OpenFailure reason) -> std::unique_ptr<PosixSerialDevice> {
        if (fd >= 0)
            ::close(fd);
        failure = reason;
        return nullptr;
    };
    if (path.isEmpty())
        return fail(-1, OpenFailure::NoDevice);
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
        case ENOTDIR: return fail(-1, OpenFailure::NoDevice);
        case EACCES:
        case EPERM: return fail(-1, OpenFailure::PermissionDenied);
        case EBUSY: return fail(-1, OpenFailure::InUse);
        case EISDIR: return fail(-1, OpenFailure::NotSerialPort);
        default: return fail(-1, OpenFailure::Other);
        }
    }
    // Only a terminal is a serial line; a regular file would "open" and swallow every request.
    if (!::isatty(fd))
        return fail(fd, OpenFailure::NotSerialPort);
    // Two programs on one adapter would garble each other's exchanges.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(fd, errno == EWOULDBLOCK ? OpenFailure::InUse : OpenFailure::Other);
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return fail(fd, OpenFailure::NotSerialPort);
    ::cfmakeraw(&tio);
    // Eight data bits, one stop bit, no parity and no hardware flow control; CLOCAL ignores the
    // modem lines.
    tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With VMIN and VTIME at zero, a read returns at once with whatever is buffered, which readAll
    // relies on to stop.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B38400);
    ::cfsetospeed(&tio, B38400);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return fail(fd, OpenFailure::Other);
    // The constructor is private, so the device is built here with new.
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
    // Reads until the driver has nothing more: on a non-blocking descriptor that ends on 0 or
    // EAGAIN, and any other error also just returns what was read so far.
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
    // Succeeds only once every byte has been transmitted, not merely queued.
    return ::tcdrain(fd_) == 0;
}

bool PosixSerialDevice::waitForInput(int timeoutMs)
{
    using namespace std::chrono;
    const auto end = steady_clock::now() + milliseconds(timeoutMs);
    for (;;) {
        // The remaining time is recomputed on each pass, so a retry after EINTR waits only what is
        // left; a negative or used-up timeout polls once without waiting.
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
    return PosixSerialDevice::open(table_.pathFor(portNumber), &lastFailure_);
}

void PosixPortProvider::refresh()
{
    // A provider built from a fixed table keeps it; only a loader can reload.
    if (loader_)
        table_ = loader_();
}

QString PosixPortProvider::lastOpenFailure() const
{
    // A missing device gives no text, unlike the other failures.
    if (lastFailure_ == PosixSerialDevice::OpenFailure::NoDevice)
        return {};
    return PosixSerialDevice::describe(lastFailure_);
}

} // namespace rx
