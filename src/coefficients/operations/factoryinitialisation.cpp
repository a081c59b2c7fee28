/*
 * Prepares a fresh board in one run. The chip is activated, the one-wire mode bit is set on the
 * chip's own SysConfig1 value, and a SysConfig1 read decides whether the chip answers. Then every
 * register is read into the image, a new identity is given and the output registers are set for
 * the target. If the identity register then reads the connected value, the window's
 * factory-settings and compute-and-write callbacks run in that order and the board is released;
 * otherwise the run reports NotConnected.
 */
#include "coefficients/operations/factoryinitialisation.h"

#include "chip/chipsteps.h"
#include "chip/fullread.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "coefficients/operations/coefficientsteps.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "view/controlnames.h"
#include "view/operatorview.h"

#include <QRandomGenerator>

namespace rx::coefficients {

using records::OutputType;

namespace {

constexpr std::uint8_t kOneWireModeBit = 0x08; // 0xA1 bit 3
// The current loop writes both configuration values; voltage targets put only kVoltageConfig2 into
// SysConfig2.
constexpr std::uint8_t kCurrentLoopConfig1 = 0x19;
constexpr std::uint8_t kCurrentLoopConfig2 = 0x02;
constexpr std::uint8_t kVoltageConfig2 = 0x00;
constexpr std::uint8_t kVoltageOutputBit = 0x04; // 0x84 bit 2
constexpr std::uint8_t kDacReferenceBits = 0xC0; // 0xA5 bits 7–6
constexpr int kVoltageOutputRegister = 0x84;
constexpr std::uint32_t kIdentityRange = 0x80000000u; // 2^31

} // namespace

QString chipIdText(std::uint32_t identity)
{
    // Zero-padded to eight digits: 0x1A2B gives "00001A2B".
    return QStringLiteral("%1").arg(identity, 8, 16, QLatin1Char('0')).toUpper();
}

FactoryInitialisation::FactoryInitialisation(chip::OwiAccess &owi, OperatorView &view, WindowSteps steps,
                                             QString activationCommand)
    : owi_(owi), view_(view), steps_(std::move(steps)), activationCommand_(std::move(activationCommand)),
      drawIdentity_([] { return QRandomGenerator::global()->bounded(kIdentityRange); })
{
}

FactoryInitialisation::Result FactoryInitialisation::run(std::optional<OutputType> target)
{
    using namespace chip;
    AdapterLink &link = owi_.link();
    RamImage &image = owi_.image();
    // An empty target compares unequal here, so it takes the voltage branches.
    const bool current = target == OutputType::Current;

    view_.setButtonFace(control::Command_fc_init, ButtonFace::Face);
    view_.setButtonEnabled(control::Command_fc_init, false);
    // The ammeter timer is off for the run; both return paths below start it again.
    view_.setTimerRunning(control::Timer_amp, false);

    link.Comm_Send(activationCommand_, wait::SendAct);
    writeImageByte(owi_, reg::OperatingMode, regvalue::ModeIdle);
    // Bit 3 on what the chip holds: the image has not read this board yet.
    if (const auto held = owi_.peekRegisters(reg::SysConfig1, 1, wait::ReadBack)) {
        image.set(reg::SysConfig1, static_cast<std::uint8_t>(held->front()));
        writeImageByte(owi_, reg::SysConfig1, image.at(reg::SysConfig1) | kOneWireModeBit);
    }
    // This reply is not checked; only the later SysConfig1 read decides whether the chip answered.
    owi_.readRegisters(reg::SysConfig1, 1, wait::ReadBack);
    if (current) {
        writeImageByte(owi_, reg::OperatingMode, regvalue::ModeIdle);
        image.set(reg::SysConfig1, kCurrentLoopConfig1);
        image.set(reg::SysConfig2, kCurrentLoopConfig2);
        // By the count convention of writeBlock, a count of 1 sends two bytes starting at
        // SysConfig1.
        owi_.OWI_WRITE(hexAddress(reg::SysConfig1), 1);
    }
    // An Err here returns before the full read, the new identity or any callback.
    if (owi_.readRegisters(reg::SysConfig1, 1, wait::ReadBack) == cmd::Err) {
        view_.setButtonEnabled(control::Command_fc_init, true);
        view_.showStatus(text::connectFailedShort);
        view_.setTimerRunning(control::Timer_amp, true);
        return Result::NoAnswer;
    }

    link.Comm_Send(cmd::Egr, wait::Egr);
    // The board's own output DAC calibration (0xC5–0xC8) stays as the image has it.
    FullRead(owi_, view_).OWI_READ_ALL(QStringLiteral("0"));
    writeImageByte(owi_, reg::OperatingMode, regvalue::ModeIdle);
    // The identity is written before the output configuration, both into an image that the full
    // read has just refreshed.
    giveNewIdentity();
    configureOutput(target);

    writeImageByte(owi_, reg::OperatingMode, regvalue::ModeContinuous);
    view_.stopChipPolling();
    view_.showStatus(text::burnStart);
    view_.setButtonEnabled(control::Command_EEPROM_WR, false);
    view_.setButtonFace(control::Command_EEPROM_WR, ButtonFace::Face);

    Result result = Result::Done;
    // The reply text is compared with the decimal text of the connected identity value; any other
    // reply, Err included, leads to NotConnected.
    if (link.PC_COMMAND(OwiAccess::readCommand(reg::Identity, 1), wait::FactoryProbe)
        == QString::number(regvalue::ConnectedIdentity)) {
        view_.setButtonFace(control::Command_EEPROM_WR, ButtonFace::Green);
        link.Comm_Send(cmd::Egr, wait::Egr);
        writeImageByte(owi_, reg::OperatingMode, regvalue::ModeIdle);
        // An empty callback is skipped, and the outcome of compute-and-write is not examined, so
        // Done means only that it ran.
        if (steps_.applyFactorySettings)
            steps_.applyFactorySettings();
        if (steps_.runComputeAndWrite)
            steps_.runComputeAndWrite();
        writeImageByte(owi_, reg::Identity, regvalue::Release);
        view_.setButtonEnabled(control::Command_EEPROM_WR, true);
        // Released: the register steps start again.
        for (const QString &step : {control::Command_OWI_READ, control::Command_WR_ACT, control::Command_autoset_pga,
                                    control::Command_set_ok})
            view_.setButtonFace(step, ButtonFace::Face);
        view_.setButtonEnabled(control::Command_fc_init, true);
        view_.setButtonFace(control::Command_fc_init, ButtonFace::Green);
        view_.setButtonFace(control::Command_EEPROM_WR, ButtonFace::Face);
    } else {
        view_.setButtonFace(control::Command_EEPROM_WR, ButtonFace::Red);
        view_.setButtonEnabled(control::Command_EEPROM_WR, true);
        view_.showStatus(text::connectFailed);
        view_.setButtonEnabled(control::Command_fc_init, true);
        result = Result::NotConnected;
    }
    // The ammeter polls again whatever happened.
    view_.setTimerRunning(control::Timer_amp, true);
    return result;
}

void FactoryInitialisation::giveNewIdentity()
{
    // Below 2^31, so the first digit is never above 7.
    const std::uint32_t identity = drawIdentity_() % kIdentityRange;
    ChipID_ = chipIdText(identity);
    for (int k = 0; k < chip::reg::ChipIdentityLength; ++k) {
        // Most significant byte first: with a length of 4, identity 0x12345678 puts 0x12 at
        // ChipIdentity and 0x78 at ChipIdentity + 3.
        const auto byte = static_cast<std::uint8_t>(identity >> (8 * (chip::reg::ChipIdentityLength - 1 - k)));
        chip::writeImageByte(owi_, chip::reg::ChipIdentity + k, byte);
    }
}

void FactoryInitialisation::configureOutput(std::optional<OutputType> target)
{
    using namespace chip;
    RamImage &image = owi_.image();
    const bool current = target == OutputType::Current;

    owi_.link().Comm_Send(cmd::Egr, wait::Egr);
    writeImageByte(owi_, reg::SysConfig2, current ? kCurrentLoopConfig2 : kVoltageConfig2);
    // Absolute5V gets the voltage output bit here; every non-current target gets it again at the
    // end.
    if (target == OutputType::Absolute5V)
        writeImageByte(owi_, kVoltageOutputRegister, image.at(kVoltageOutputRegister) | kVoltageOutputBit);

    // The output stage's DAC reference: ratiometric follows the supply.
    if (target) {
        const std::uint8_t a5 = image.at(reg::PchConfig2);
        writeImageByte(owi_, reg::PchConfig2,
                       target == OutputType::Ratiometric5V ? (a5 | kDacReferenceBits)
                                                           : (a5 & static_cast<std::uint8_t>(~kDacReferenceBits)));
    }
    view_.refreshOptionPage();

    // The current loop writes SysConfig1 again and reads it back; the reply is not examined.
    if (current) {
        writeImageByte(owi_, reg::SysConfig1, kCurrentLoopConfig1);
        owi_.readRegisters(reg::SysConfig1, 1, wait::ReadBack);
    } else {
        writeImageByte(owi_, kVoltageOutputRegister, image.at(kVoltageOutputRegister) | kVoltageOutputBit);
    }
}

} // namespace rx::coefficients
