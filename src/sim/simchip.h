#pragma once

#include "sim/simboard.h"
#include "sim/simchipregisters.h"
#include "sim/simoutputstage.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace rx::sim {

class SimSensor;

// The board's signal-conditioner chip: registers, EEPROM with its own
// checksum, one-wire command mode, conversions of the sensor bridge and the
// internal temperature, the compensation, the output DAC and the analog
// output stage. Everything moves on the time passed in; nothing runs between
// calls, and what happened meanwhile is worked out at the next call.
class SimChip final : public SimBoard {
public:
    static constexpr int programmingMs = 60;
    static constexpr int exitStepMs = 50;

    explicit SimChip(SimSensor &sensor, std::uint32_t seed = 1);

    void powerOn(OutputMode mode, qint64 nowMs) override;
    void powerOff(qint64 nowMs) override;
    bool activate(const QByteArray &command, qint64 nowMs) override;
    std::optional<std::vector<std::uint8_t>> readRegisters(int address, int count, qint64 nowMs) override;
    bool writeRegisters(int address, const std::vector<std::uint8_t> &bytes, qint64 nowMs) override;
    double output(qint64 nowMs) override;

    // Bench faults.
    void setSilent(bool silent) { silent_ = silent; }
    bool silent() const { return silent_; }
    // Programming started while this is set never finishes (until power-off).
    void setBurnStuck(bool stuck) { burnStuck_ = stuck; }
    bool burnStuck() const { return burnStuck_; }
    // Damages the stored checksum; seen at the next power-up as STATUS bit 2.
    void corruptEepromCrc() { storedCrc_ = static_cast<std::uint16_t>(~imageCrc(eeprom_)); }

    // Inspection, for tests and the bench. The reads bring the chip up to
    // nowMs first but have no side effect on it (data-ready stays as it is).
    std::uint8_t registerValue(int address, qint64 nowMs);
    ChipRegisters registerValues(qint64 nowMs);
    // The EEPROM, with any programming due by nowMs finished.
    std::uint8_t eepromValue(int address, qint64 nowMs);
    // The 62 EEPROM bytes in checksum order.
    std::array<std::uint8_t, eepromSize> eepromImage(qint64 nowMs);
    std::uint16_t storedCrc(qint64 nowMs);
    bool powered() const { return powered_; }
    OutputMode outputMode() const { return mode_; }
    bool answering(qint64 nowMs);
    bool directDac() const { return directDac_; }
    bool programming(qint64 nowMs);
    // The code that drives the output stage now.
    int outputDacCode(qint64 nowMs);
    SimOutputStage &outputStage() { return stage_; }
    // Register dump as sixteen lines of sixteen hexadecimal bytes.
    QString dump(qint64 nowMs);

    // Direct stores with no side effect, for test set-ups. Writing the
    // EEPROM this way keeps its checksum valid, as a factory programmer would.
    void pokeRegister(int address, std::uint8_t value) { regs_[address & 0xFF] = value; }
    void pokeEeprom(int address, std::uint8_t value);

    // A fresh chip's EEPROM: trimmed roughly for the default sensor, so an
    // uncalibrated board gives about 4–20 mA but is off by percent. Its
    // configuration bytes are not zero (0xA1 has diagnostic and interface bits
    // set), so a program that writes them from an unread image shows.
    static ChipRegisters factoryEeprom(std::uint32_t seed);

    // What sits in the EEPROM when the board comes to the bench.
    enum class Preset {
        Factory,    // a fresh chip, as constructed
        Calibrated, // a board calibrated and burned before: DAC correction
                    // words for this output stage's current-loop errors,
                    // bow and temperature coefficients, a migrated range,
                    // calibrated results stored (0xA5 bit 0 = 0)
    };
    // Replaces the EEPROM (with a valid checksum). A powered chip loads it at
    // once, as a board put on the socket would: command mode and direct DAC
    // mode end.
    void loadPreset(Preset preset, qint64 nowMs);
    static std::optional<Preset> presetFromName(const QString &name);

private:
    enum class OneWire { Idle, Command, TimedExit };

    void advance(qint64 nowMs);
    void startConversions(qint64 nowMs);
    void convert(std::uint64_t sample);
    double conversionRateHz() const;
    std::uint8_t peek(int address) const;
    std::uint8_t status() const;
    void writeByte(int address, std::uint8_t value, qint64 nowMs);
    std::uint16_t imageCrc(const ChipRegisters &source) const;
    ChipRegisters calibratedEeprom() const;
    // Step 7 of the compensation for a code written straight to the DAC.
    int correctedDirectCode(int nominal) const;

    SimSensor &sensor_;
    std::uint32_t seed_;
    SimOutputStage stage_;
    ChipRegisters eeprom_{};
    std::uint16_t storedCrc_ = 0;
    ChipRegisters regs_{};

    bool powered_ = false;
    OutputMode mode_ = OutputMode::Off;
    bool crcError_ = false;
    bool loadingEnded_ = false;
    OneWire oneWire_ = OneWire::Idle;
    qint64 resumeAtMs_ = 0;
    bool directDac_ = false;

    bool programming_ = false;
    bool programmingStuck_ = false;
    qint64 programmingEndsAtMs_ = 0;
    ChipRegisters programmingSnapshot_{};

    qint64 runStartMs_ = 0;           // when continuous conversion (re)started
    std::int64_t runConversions_ = 0; // conversions done since then
    std::uint64_t samples_ = 0;       // conversions since the chip was made
    bool dataReady_ = false;
    int compensatedDacCode_ = 0;

    bool silent_ = false;
    bool burnStuck_ = false;
};

} // namespace rx::sim
