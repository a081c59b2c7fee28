/*
 * Simulates the conditioner chip: an EEPROM image with a stored CRC, a 256-byte register file
 * loaded from it at power-up, a one-wire state (idle, command mode, or a timed exit), and
 * continuous conversions. No clock runs between calls: every public entry point calls
 * advance(nowMs) first, which commits a finished programming cycle, ends a timed one-wire exit,
 * and runs the conversions that have become due since the run started. A conversion turns the
 * bridge voltage into a signed 24-bit code through the PGA gain and reference, passes it through
 * the compensation decoded from the registers, and stores the results and the DAC code. output()
 * sends that code, or a corrected directly written DAC code, through the output stage.
 */
#include "sim/simchip.h"

#include "sim/simcompensation.h"
#include "sim/simnoise.h"
#include "sim/simsensor.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace rx::sim {

namespace {

// Largest positive signed 24-bit code; conversions are clamped to ±fullCode.
constexpr double fullCode = 8388607.0; // 2^23 - 1
// Indexed by the high nibble of PressureConfig1, and rateHz below by its low nibble: 0xA9 selects
// gain index 10 (64) and rate index 9 (10 Hz).
constexpr std::array<double, 16> pgaGains{1, 2, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256, 1};
// Rate 0 entries stop conversions altogether, because advance returns before computing any due
// count.
constexpr std::array<double, 16> rateHz{2400, 1200, 600, 300, 150, 75, 37.5, 18.75, 10, 10, 5, 5, 2.5, 2.5, 0, 0};

int limitedCode(double value)
{
    return static_cast<int>(std::lround(std::clamp(value, -fullCode, fullCode)));
}

} // namespace

// The stored CRC starts matching the factory image, so a first power-up shows no CRC error.
SimChip::SimChip(SimSensor &sensor, std::uint32_t seed)
    : sensor_(sensor), seed_(seed), stage_(seed), eeprom_(factoryEeprom(seed)), storedCrc_(imageCrc(eeprom_))
{
}

ChipRegisters SimChip::factoryEeprom(std::uint32_t seed)
{
    using namespace chipreg;
    ChipRegisters e{};
    // Diagnostic current and alarm current on, unlimited one-wire entry
    // window, data interrupt on; bit 3 clear (one-wire, not two-wire).
    e[SysConfig1] = 0x65;
    e[SysConfig2] = 0x03;      // current-loop output, 4.0 V reference
    e[PressureConfig1] = 0xA9; // gain 64, 10 Hz
    e[PressureConfig2] = 0x04; // 5.0 V DAC reference, chopping, calibrated results
    e[0xA6] = 0x12;            // internal temperature, 10 Hz
    // The maker's trim bytes, which no program step changes.
    e[0x80] = 0x5A;
    e[0x81] = 0x3C;
    e[0x82] = 0x07;
    e[0x83] = 0xE1;
    e[0x84] = 0x01;
    putField(e, compfield::ClampHigh, 32); // 22.5 mA
    putField(e, compfield::ClampLow, 75);  // 3.516 mA
    // End-point trim for the default bridge (1.2 to 19.4 mV) at gain 64:
    // X runs -0.6..0.6 over the range, and OS + gain * X lands on 1/6..5/6
    // of full scale; the bow and the temperature drift stay uncorrected.
    putField(e, compfield::Gain, 5.0 / 9.0);
    putField(e, compfield::OutputOffset, 0.5);
    putField(e, compfield::ScaleFactor, 1.0);
    putField(e, compfield::DigitalOffset, 1382451);
    putField(e, compfield::FineGain, 0.030212);
    // The raw byte is set first and putField then writes the field into it, so the rest of that
    // byte keeps the value set here.
    e[compfield::GainShift.address] = 0x15; // the maker's bits 5–0
    putField(e, compfield::GainShift, 2);
    // Chip identity from the seed.
    const std::uint64_t id = mixBits(seed ^ 0x1D1D1D1Dull);
    // The identity is written least significant byte first into 0xD1..0xD4.
    for (int k = 0; k < 4; ++k)
        e[0xD1 + k] = static_cast<std::uint8_t>(id >> (8 * k));
    return e;
}

ChipRegisters SimChip::calibratedEeprom() const
{
    using namespace chipreg;
    ChipRegisters e = factoryEeprom(seed_);
    e[SysConfig1] = 0x59; // what a factory write leaves on a current board, diagnostics on
    e[SysConfig2] = 0x02;
    e[PressureConfig2] = 0x04; // calibrated results stored
    // Output DAC correction for this board's current stage: the words that
    // put codes 1/6 and 5/6 of the range on 4 and 20 mA.
    const auto &stage = stage_.errors(SimOutputStage::Kind::Current);
    // The DAC offset scales the stage's milliamp offset to DAC counts of the current range and
    // then by 32767/65535.
    const double o = stage.offset * 65536.0 / SimOutputStage::currentFullScale * 32767.0 / 65535.0;
    // Gain correction as a word: a stage gain error of 0.002 gives 65535/1.002 - 65535 ≈ -130.8.
    const double g = 65535.0 / (1.0 + stage.gain) - 65535.0;
    putField(e, compfield::DacOffset, o);
    putField(e, compfield::DacGain, g);
    // Temperature and bow terms of an earlier fit.
    putField(e, compfield::CT1, 5.3e-4);
    putField(e, compfield::STC1, 1.5e-3);
    putField(e, compfield::KS, 0.04);
    putField(e, compfield::K3, -0.01);
    // A range migrated once.
    putField(e, compfield::ScaleOffset, 1.0 / 96.0);
    putField(e, compfield::ScaleFactor, 1.0625);
    // The identity the factory write gave it.
    const std::uint64_t id = mixBits(seed_ ^ 0xCA1B0A7Dull) & 0x7FFFFFFF;
    for (int k = 0; k < 4; ++k)
        e[0xD1 + k] = static_cast<std::uint8_t>(id >> (8 * (3 - k)));
    return e;
}

std::optional<SimChip::Preset> SimChip::presetFromName(const QString &name)
{
    if (name == QLatin1String("factory"))
        return Preset::Factory;
    if (name == QLatin1String("calibrated"))
        return Preset::Calibrated;
    return std::nullopt;
}

void SimChip::loadPreset(Preset preset, qint64 nowMs)
{
    // Advancing first lets a programming cycle that is already due finish before its result is
    // replaced by the preset.
    advance(nowMs);
    programming_ = false; // a new board: nothing of the old one is being programmed
    eeprom_ = preset == Preset::Calibrated ? calibratedEeprom() : factoryEeprom(seed_);
    storedCrc_ = imageCrc(eeprom_);
    // Re-powering reloads the registers from the new image and restarts conversions, as if a new
    // board had been fitted.
    if (powered_)
        powerOn(mode_, nowMs);
}

std::uint16_t SimChip::imageCrc(const ChipRegisters &source) const
{
    std::array<std::uint8_t, eepromSize> bytes{};
    const auto addresses = eepromAddresses();
    // The CRC covers only the EEPROM-backed bytes, taken in eepromAddresses() order and packed
    // contiguously.
    for (int k = 0; k < eepromSize; ++k)
        bytes[k] = source[addresses[k]];
    return chipCrc16(bytes.data(), eepromSize);
}

std::uint8_t SimChip::eepromValue(int address, qint64 nowMs)
{
    advance(nowMs);
    return eeprom_[address & 0xFF];
}

std::uint16_t SimChip::storedCrc(qint64 nowMs)
{
    advance(nowMs);
    return storedCrc_;
}

std::array<std::uint8_t, eepromSize> SimChip::eepromImage(qint64 nowMs)
{
    advance(nowMs);
    std::array<std::uint8_t, eepromSize> bytes{};
    const auto addresses = eepromAddresses();
    for (int k = 0; k < eepromSize; ++k)
        bytes[k] = eeprom_[addresses[k]];
    return bytes;
}

void SimChip::pokeEeprom(int address, std::uint8_t value)
{
    // Addresses without EEPROM backing are ignored. The stored CRC is recomputed, so the poke does
    // not show up as a CRC error.
    if (!isEepromBacked(address))
        return;
    eeprom_[address] = value;
    storedCrc_ = imageCrc(eeprom_);
}

void SimChip::powerOn(OutputMode mode, qint64 nowMs)
{
    powered_ = true;
    mode_ = mode;
    // Registers without EEPROM backing start at 0, and the CRC error flag compares the image with
    // the stored CRC once, here.
    regs_ = {};
    for (int a : eepromAddresses())
        regs_[a] = eeprom_[a];
    crcError_ = imageCrc(eeprom_) != storedCrc_;
    loadingEnded_ = true;
    oneWire_ = OneWire::Idle;
    directDac_ = false;
    // powerOn does not call advance, so a programming cycle still pending is dropped rather than
    // committed.
    programming_ = false;
    dataReady_ = false;
    compensatedDacCode_ = 0;
    // A board works as a transmitter from power-up: conversions run.
    regs_[chipreg::OperatingMode] = chipreg::ContinuousConversion;
    startConversions(nowMs);
}

void SimChip::powerOff(qint64 nowMs)
{
    // Advancing before cutting power commits a programming cycle whose time has already passed;
    // one still running is lost.
    advance(nowMs);
    // Programming cut short by power loss leaves the old EEPROM.
    powered_ = false;
    mode_ = OutputMode::Off;
    oneWire_ = OneWire::Idle;
    directDac_ = false;
    programming_ = false;
    loadingEnded_ = false;
    dataReady_ = false;
}

bool SimChip::activate(const QByteArray &command, qint64 nowMs)
{
    advance(nowMs);
    // Only a command beginning with "SEND_ACT!" enters command mode; it also cancels a direct DAC
    // code, so the compensated output drives again.
    if (!powered_ || silent_ || !command.startsWith("SEND_ACT!"))
        return false;
    oneWire_ = OneWire::Command;
    directDac_ = false;
    return true;
}

bool SimChip::answering(qint64 nowMs)
{
    advance(nowMs);
    return powered_ && !silent_ && oneWire_ == OneWire::Command;
}

bool SimChip::programming(qint64 nowMs)
{
    advance(nowMs);
    return programming_;
}

std::optional<std::vector<std::uint8_t>> SimChip::readRegisters(int address, int count, qint64 nowMs)
{
    if (!answering(nowMs) || address < 0 || count < 1)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    // Reads stop at 0xFF, so a request past the end returns fewer bytes. Each byte goes through
    // peek, so Status and the special registers read live values.
    for (int a = address; a < address + count && a <= 0xFF; ++a) {
        out.push_back(peek(a));
        if (a >= chipreg::PressureResult && a < chipreg::PressureResult + 3)
            dataReady_ = false; // the result has been fetched
    }
    return out;
}

bool SimChip::writeRegisters(int address, const std::vector<std::uint8_t> &bytes, qint64 nowMs)
{
    if (!answering(nowMs) || address < 0)
        return false;
    for (std::size_t k = 0; k < bytes.size() && address + int(k) <= 0xFF; ++k) {
        writeByte(address + int(k), bytes[k], nowMs);
        // A byte that releases the link or starts a timed exit ends the write, yet the call still
        // returns true.
        if (oneWire_ != OneWire::Command)
            break; // released or gone quiet: the rest is not heard
    }
    return true;
}

void SimChip::writeByte(int address, std::uint8_t value, qint64 nowMs)
{
    using namespace chipreg;
    switch (address) {
    case Command:
        // Other values at the command register are accepted and have no effect.
        if (value == ReleaseCode) {
            oneWire_ = OneWire::Idle;
            directDac_ = false;
        }
        return;
    case Status:
    case PressureResult:
    case PressureResult + 1:
    case PressureResult + 2:
    case TemperatureResult:
    case TemperatureResult + 1:
    case TemperatureResult + 2: return; // read only
    case DacHigh:
    case DacLow:
        regs_[address] = value;
        // Writing either DAC byte switches the output to the direct code until release, activation
        // or a power cycle.
        directDac_ = true;
        return;
    case OperatingMode: {
        const bool wasRunning = regs_[address] == ContinuousConversion;
        regs_[address] = value;
        // Rewriting continuous mode while already running does not reset the conversion count.
        if (value == ContinuousConversion && !wasRunning)
            startConversions(nowMs);
        return;
    }
    case PressureConfig1:
        regs_[address] = value;
        if (regs_[OperatingMode] == ContinuousConversion)
            startConversions(nowMs); // a new rate restarts the sequence
        return;
    case OneWireExit:
        if (value == ExitCode) {
            const int steps = regs_[OneWireExitTime];
            // With OneWireExitTime 0 the link goes idle at once; with 3 the chip ignores the link
            // until nowMs + 3 × exitStepMs and then advance returns it to command mode.
            oneWire_ = steps == 0 ? OneWire::Idle : OneWire::TimedExit;
            resumeAtMs_ = nowMs + qint64(steps) * exitStepMs;
        }
        return;
    case Programming:
        // Programming needs OperatingMode armed and no cycle already running. It burns the
        // registers as they are now, so later writes during the cycle are not stored; with
        // burnStuck_ the cycle never ends.
        if (value == StartProgramming && regs_[OperatingMode] == ArmProgramming && !programming_) {
            programming_ = true;
            programmingStuck_ = burnStuck_;
            programmingEndsAtMs_ = nowMs + programmingMs;
            programmingSnapshot_ = regs_;
        }
        return;
    default: regs_[address] = value;
    }
}

void SimChip::advance(qint64 nowMs)
{
    if (programming_ && !programmingStuck_ && nowMs >= programmingEndsAtMs_) {
        // Only EEPROM-backed addresses are copied from the snapshot, and the stored CRC is
        // recomputed to match.
        for (int a : eepromAddresses())
            eeprom_[a] = programmingSnapshot_[a];
        storedCrc_ = imageCrc(eeprom_);
        programming_ = false;
    }
    if (oneWire_ == OneWire::TimedExit && nowMs >= resumeAtMs_)
        oneWire_ = OneWire::Command;
    if (!powered_ || regs_[chipreg::OperatingMode] != chipreg::ContinuousConversion)
        return;
    const double rate = conversionRateHz();
    if (rate <= 0.0 || nowMs <= runStartMs_)
        return;
    // Due conversions are counted from the run start: at 10 Hz, 350 ms after the start floor(3.5)
    // = 3 are due.
    const auto due = static_cast<std::int64_t>(std::floor(double(nowMs - runStartMs_) * rate / 1000.0));
    if (due > runConversions_) {
        samples_ += std::uint64_t(due - runConversions_);
        runConversions_ = due;
        // All missed conversions advance the sample index, but only the latest is computed, since
        // each result overwrites the previous one.
        convert(samples_);
    }
}

void SimChip::startConversions(qint64 nowMs)
{
    runStartMs_ = nowMs;
    runConversions_ = 0;
}

double SimChip::conversionRateHz() const
{
    return rateHz[regs_[chipreg::PressureConfig1] & 0x0F];
}

void SimChip::convert(std::uint64_t sample)
{
    using namespace chipreg;
    const double celsius = sensor_.temperature();
    double raw = 0.0;
    switch (sensor_.bridge()) {
    case BridgeState::Ok: {
        const double gain = pgaGains[regs_[PressureConfig1] >> 4];
        // SysConfig2 bit 0x10 selects the 2.5 V reference, and PressureConfig2 bit 0x02 inverts
        // the input.
        const double vref = (regs_[SysConfig2] & 0x10) ? 2.5 : 4.0;
        const double sign = (regs_[PressureConfig2] & 0x02) ? -1.0 : 1.0;
        const double volts = sensor_.bridgeMillivolts() / 1000.0;
        // For 10 mV at gain 64 with the 4.0 V reference: 64 × 0.01 / 4 × 8388608 ≈ 1342177 counts
        // before noise.
        raw = sign * gain * volts / vref * 8388608.0 + sensor_.noiseForSample(sample);
        break;
    }
    case BridgeState::Open:
        raw = fullCode; // the inputs float to the reference
        break;
    case BridgeState::Short: raw = 0.0; break;
    }
    const int rawCode = limitedCode(raw);
    const CompensationSteps result = compensate(decodeCompensation(regs_), rawCode, celsius);

    const bool storeRaw = regs_[PressureConfig2] & 0x01;
    // PressureConfig2 bit 0x01 selects whether the raw code or the compensated y (scaled to 24
    // bits) is stored.
    putSigned24(regs_, PressureResult, storeRaw ? rawCode : limitedCode(result.y * 8388608.0));
    // Temperature is stored in units of 1/65536 °C: 25 °C becomes 1638400.
    putSigned24(regs_, TemperatureResult, static_cast<int>(std::lround(celsius * 65536.0)));
    compensatedDacCode_ = static_cast<int>(std::lround(result.dacCode)); // the DAC takes whole codes
    dataReady_ = true;
}

std::uint8_t SimChip::status() const
{
    // Status is built from flags and the bridge state at each read and is never stored in regs_.
    std::uint8_t s = 0;
    if (dataReady_)
        s |= chipstatus::DataReady;
    if (loadingEnded_)
        s |= chipstatus::LoadingEnded;
    if (crcError_)
        s |= chipstatus::CrcError;
    if (sensor_.bridge() == BridgeState::Open)
        s |= chipstatus::VipOpen | chipstatus::VinOpen;
    if (sensor_.bridge() == BridgeState::Short)
        s |= chipstatus::VipShortToGround | chipstatus::VinShortToGround;
    return s;
}

std::uint8_t SimChip::peek(int address) const
{
    using namespace chipreg;
    switch (address) {
    // The command register always reads the command-mode answer, the exit register reads 0, and
    // the programming register reads StartProgramming only while a cycle runs.
    case Command: return CommandModeAnswer;
    case Status: return status();
    case OneWireExit: return 0;
    case Programming: return programming_ ? StartProgramming : 0;
    default: return regs_[address & 0xFF];
    }
}

std::uint8_t SimChip::registerValue(int address, qint64 nowMs)
{
    advance(nowMs);
    return peek(address & 0xFF);
}

ChipRegisters SimChip::registerValues(qint64 nowMs)
{
    advance(nowMs);
    ChipRegisters out{};
    for (int a = 0; a < 256; ++a)
        out[a] = peek(a);
    return out;
}

int SimChip::correctedDirectCode(int nominal) const
{
    return static_cast<int>(std::lround(correctedDacCode(decodeCompensation(regs_), nominal)));
}

int SimChip::outputDacCode(qint64 nowMs)
{
    advance(nowMs);
    // The correction words apply to a code written straight to the DAC too.
    if (directDac_)
        return correctedDirectCode((regs_[chipreg::DacHigh] << 8) | regs_[chipreg::DacLow]);
    return compensatedDacCode_;
}

double SimChip::output(qint64 nowMs)
{
    // The code is computed before the power check so advance runs even while unpowered.
    const int code = outputDacCode(nowMs);
    return powered_ ? stage_.output(mode_, code) : 0.0;
}

QString SimChip::dump(qint64 nowMs)
{
    const ChipRegisters r = registerValues(nowMs);
    QStringList lines;
    for (int row = 0; row < 16; ++row) {
        // Each of the 16 rows starts with its base address in two upper-case hex digits, e.g.
        // "A0:", followed by 16 bytes.
        QString line = QStringLiteral("%1:").arg(row * 16, 2, 16, QLatin1Char('0')).toUpper();
        for (int col = 0; col < 16; ++col)
            line += QStringLiteral(" %1").arg(r[row * 16 + col], 2, 16, QLatin1Char('0')).toUpper();
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace rx::sim
