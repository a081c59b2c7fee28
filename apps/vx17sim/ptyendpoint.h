#pragma once

#include <QByteArray>
#include <QString>

// The simulator's end of a pseudo-terminal: the programs open the other end
// exactly as they open a USB serial adapter.
class PtyEndpoint {
public:
    PtyEndpoint() = default;
    ~PtyEndpoint();
    PtyEndpoint(const PtyEndpoint &) = delete;
    PtyEndpoint &operator=(const PtyEndpoint &) = delete;

    bool open();
    QString devicePath() const { return path_; }
    int fd() const { return master_; }

    QByteArray readAvailable();
    // Writes every byte; with pacing, one byte per character time of 38400 baud.
    bool write(const QByteArray &bytes, bool paced);

    static constexpr double characterTimeMs = 10.0 * 1000.0 / 38400.0; // start + 8 data + stop bits

private:
    int master_ = -1;
    int slave_ = -1; // held open so the master never sees a hang-up between programs
    QString path_;
};
