#pragma once

#include "sim/simboardfirmware.h"

#include <QByteArray>
#include <QString>

namespace rx::sim {

class SimAdapter;

// The simulator's state file, kept across runs: the adapter's saved meter
// and target points as name=value lines, and the non-volatile memory of a
// board with firmware as one line of hexadecimal under the board's own name
// (BOARD_RX40M=..., BOARD_RX9K=...). Lines of other boards are kept as they
// are; the adapter ignores names it does not know, so older files and older
// simulators read the file as before.
class SimStateFile {
public:
    // board may be null (the chip, or nothing on the socket); boardName names
    // its line, e.g. "BOARD_RX40M".
    SimStateFile(QString path, SimAdapter &adapter, SimBoardFirmware *board, QString boardName);

    // Reads the file if there is one; returns false only for a file that is
    // there but cannot be read. A board line of the wrong length is ignored.
    bool load();
    // Writes the file when the saved state differs from what was last loaded
    // or written; returns false when writing failed.
    bool saveIfChanged();

    // The file's text for the present state, other lines of `previous` kept.
    QByteArray compose(const QByteArray &previous) const;

private:
    QByteArray boardLine() const;

    QString path_;
    SimAdapter &adapter_;
    SimBoardFirmware *board_;
    QByteArray boardName_;
    QByteArray written_; // the state as the file holds it
};

} // namespace rx::sim
