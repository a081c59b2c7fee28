/*
 * Repeats a fixed write-and-check cycle on the chip until the operator stops it or maxCycles is
 * reached. Each cycle activates the chip, switches the operating mode, writes the DAC code and
 * exit time, toggles PchConfig2, and ends with the exit command. Read-back mismatches are only
 * reported through the prompt; the cycle goes on. The time each full cycle took appears in the
 * status panel.
 */
#include "chip/communicationtest.h"

#include "chip/chipsteps.h"
#include "chip/dacoutputtest.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "common/prompt.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "view/controlnames.h"
#include "view/operatorview.h"

#include <functional>

namespace rx::chip {

int CommunicationTest::run(const QString &dacText, int exitTimeIndex, int maxCycles)
{
    const auto code = dacCodeFromText(dacText);
    // Refused DAC text shows a message and runs no cycle.
    if (!code) {
        prompt_.message(dacCodeRefusedText);
        return 0;
    }
    // Clears an earlier stop, so a new run is not ended at once.
    stopRequested_ = false;
    running_ = true;
    int cycles = 0;
    // maxCycles of 0 or less runs until a stop is requested.
    while (!stopRequested_ && (maxCycles <= 0 || cycles < maxCycles)) {
        runCycle(*code, owiExitTime(exitTimeIndex));
        ++cycles;
        // Lets the window take the stop click between cycles.
        view_.keepResponsive();
    }
    running_ = false;
    return cycles;
}

void CommunicationTest::runCycle(int dacCode, int exitTime)
{
    using namespace regvalue;
    Clock &clock = owi_.link().clock();
    const qint64 startMs = clock.nowMs();

    // A stop request is honoured at the next step, not only at the end of
    // the cycle: the stop button acts during every wait of the test.
    const std::function<void()> steps[] = {
        [&] {
            // A given activation callback replaces the plain SendAct command.
            if (activation_)
                activation_();
            else
                owi_.link().Comm_Send(cmd::SendAct, timeout::SendAct);
        },
        [&] {
            writeAndCheck(reg::OperatingMode, ModeContinuous, QStringLiteral("连续模式0x30收发错误"),
                          QStringLiteral("连续模式0x30读写错误"));
        },
        [&] { writeDacCode(owi_, dacCode); },
        [&] {
            writeAndCheck(reg::OperatingMode, ModeIdle, QStringLiteral("0x30收发错误"), QStringLiteral("0x30读写错误"));
        },
        [&] { writeImageByte(owi_, reg::OwiExitTime, static_cast<std::uint8_t>(exitTime)); },
        [&] { writeAndCheck(reg::PchConfig2, 0, QStringLiteral("0xA5收发错误"), QStringLiteral("0XA5读写错误")); },
        [&] { writeAndCheck(reg::PchConfig2, 1, QStringLiteral("0xA5收发错误"), QStringLiteral("0XA5读写错误")); },
        [&] {
            writeAndCheck(reg::OperatingMode, ModeContinuous, QStringLiteral("0x30收发错误"),
                          QStringLiteral("0x30读写错误"));
        },
        [&] {
            writeImageByte(owi_, reg::OwiExitCommand, OwiExit);
            // Only the image entry is cleared after the exit command; the register is not written
            // again.
            owi_.image().set(reg::OwiExitCommand, 0);
        },
    };
    for (const auto &step : steps) {
        // A stopped cycle returns without a status, so the panel keeps the last full cycle's time.
        if (stopRequested_)
            return;
        step();
    }

    const double seconds = static_cast<double>(clock.nowMs() - startMs) / 1000.0;
    // Example: 1234 ms shows as "1.234".
    view_.showStatus(QString::number(seconds, 'f', 3));
}

void CommunicationTest::writeAndCheck(int address, int value, const QString &noReplyText, const QString &wrongValueText)
{
    writeImageByte(owi_, address, static_cast<std::uint8_t>(value));
    const auto readValue = readBack(owi_, address);
    // A readBack of -1 (no byte in the reply) counts as a wrong value, not as no reply.
    if (!readValue)
        prompt_.message(noReplyText);
    else if (*readValue != value)
        prompt_.message(wrongValueText);
}

} // namespace rx::chip
