/*
 * Builds the simulated bench and switches what sits on the adapter's socket; every socket change
 * goes through attach, so power follows the adapter's current output mode.
 */
#include "sim/simbench.h"

#include "sim/simboardfirmware.h"
#include "sim/simchipcontrols.h"

namespace rx::sim {

namespace {
// Separate streams for the adapter, sensor and chip from one bench seed.
std::uint32_t part(std::uint32_t seed, std::uint32_t salt)
{
    // The seeds differ only in the added salt, so the adapter, sensor and chip each get a stream
    // of their own.
    return seed * 2654435761u + salt;
}
} // namespace

SimBench::SimBench(std::uint32_t seed) : SimBench(std::make_unique<VirtualClock>(), nullptr, seed) {}

SimBench::SimBench(Clock &clock, std::uint32_t seed) : SimBench(nullptr, &clock, seed) {}

// ownClock_ is declared before clock_, so clock_ can bind to the owned clock when no outside clock
// is given.
SimBench::SimBench(std::unique_ptr<VirtualClock> ownClock, Clock *outsideClock, std::uint32_t seed)
    : ownClock_(std::move(ownClock)), clock_(outsideClock ? *outsideClock : *ownClock_), adapter_(part(seed, 1)),
      control_(adapter_), sensor_(part(seed, 2)), chip_(sensor_, part(seed, 3))
{
    registerChipControls(control_, chip_, sensor_, clock_, [this] { return !chipOffSocket(); });
    attach(&chip_);
}

void SimBench::useBoard(std::unique_ptr<SimBoard> board)
{
    if (!board)
        return;
    SimBoard *raw = board.get();
    // The new board is attached before the old one is released, so the old board is powered off
    // while it still exists.
    attach(raw);
    otherBoard_ = std::move(board);
}

void SimBench::useChip()
{
    attach(&chip_);
    otherBoard_.reset();
}

bool SimBench::chipOffSocket() const
{
    return !attached_ || dynamic_cast<const SimBoardFirmware *>(attached_);
}

void SimBench::emptySocket()
{
    attach(nullptr);
    otherBoard_.reset();
}

void SimBench::attach(SimBoard *board)
{
    const qint64 now = clock_.nowMs();
    const OutputMode mode = adapter_.outputMode();
    if (attached_ && mode != OutputMode::Off)
        attached_->powerOff(now);
    attached_ = board;
    adapter_.attachBoard(board);
    if (board && mode != OutputMode::Off)
        board->powerOn(mode, now);
}

} // namespace rx::sim
