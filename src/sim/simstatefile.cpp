/*
 * Keeps the simulator's state file in step with the adapter and an optional board's non-volatile
 * memory. load() hands the text to the adapter and the board's hex line to the board. Both load()
 * and saveIfChanged() then record compose({}) as what the file holds, so an unchanged state is
 * never rewritten. Saving reads the old file first so that other boards' lines carry over.
 */
#include "sim/simstatefile.h"

#include "sim/simadapter.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace rx::sim {

SimStateFile::SimStateFile(QString path, SimAdapter &adapter, SimBoardFirmware *board, QString boardName)
    : path_(std::move(path)), adapter_(adapter), board_(board), boardName_(boardName.toLatin1())
{
}

bool SimStateFile::load()
{
    QFile f(path_);
    if (!f.exists()) {
        // With no file yet, the present state counts as written, so nothing is saved until it
        // changes.
        written_ = compose({});
        return true;
    }
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = f.readAll();
    adapter_.loadState(content);
    if (board_) {
        for (const QByteArray &line : content.split('\n')) {
            if (!line.startsWith(boardName_ + '='))
                continue;
            const QByteArray bytes = QByteArray::fromHex(line.mid(boardName_.size() + 1));
            std::array<std::uint8_t, SimBoardFirmware::itemCount> image{};
            // A line that decodes to any other length is skipped, and the board's memory stays as
            // it was.
            if (bytes.size() != static_cast<qsizetype>(image.size()))
                continue;
            std::copy(bytes.begin(), bytes.end(), image.begin());
            board_->loadNonVolatile(image);
        }
    }
    written_ = compose({});
    return true;
}

bool SimStateFile::saveIfChanged()
{
    if (compose({}) == written_)
        return true;
    QByteArray previous;
    QFile old(path_);
    if (old.open(QIODevice::ReadOnly))
        previous = old.readAll();
    // QSaveFile replaces the old file only on commit(), so a failed write leaves it whole;
    // written_ is then kept as it was and the next call tries again.
    QSaveFile f(path_);
    const QByteArray content = compose(previous);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit())
        return false;
    written_ = compose({});
    return true;
}

QByteArray SimStateFile::compose(const QByteArray &previous) const
{
    QByteArray out = adapter_.savedState();
    // Other boards' memories stay in the file for the runs that use them.
    for (const QByteArray &line : previous.split('\n')) {
        if (line.startsWith("BOARD_") && !line.startsWith(boardName_ + '='))
            out += line + '\n';
    }
    if (board_)
        out += boardLine();
    return out;
}

QByteArray SimStateFile::boardLine() const
{
    const auto &image = board_->nonVolatile();
    const QByteArray bytes(reinterpret_cast<const char *>(image.data()), static_cast<qsizetype>(image.size()));
    return boardName_ + '=' + bytes.toHex() + '\n';
}

} // namespace rx::sim
