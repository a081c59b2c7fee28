#pragma once

#include "common/programprofile.h"
#include "sim/simboard.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace rx::sim {

class SimControl;

// The board's analog output stage: turns a DAC code into the output with a
// gain and offset error of its own, which a DAC calibration removes.
// output = FS * (code / 65536 * (1 + gainError) + offsetFraction)
struct AnalogStage {
    double gainError = 0.0;
    double offsetFraction = 0.0; // of full scale

    double output(int code, OutputMode mode) const;
    static double fullScale(OutputMode mode);
};

// The pressure sensor on an RX board: a bridge whose output in mV is
// (s0 + s1 p + s2 p^2 + s3 p^3)(1 + a1 dT + a2 dT^2) + o0 + b1 dT + b2 dT^2,
// p the applied pressure as a fraction of the range, dT = T - 25.
struct BoardSensor {
    double s0 = 0.0, s1 = 20.0, s2 = -0.6, s3 = 0.0;
    double a1 = -0.0015, a2 = 0.0;
    double o0 = 0.8, b1 = 0.012, b2 = 0.0;
    double bridgeKiloohms = 3.5; // sets the bridge's common-mode voltage under current excitation

    double millivolts(double pressure, double celsius) const;
};

// What RX-40M and RX-9K firmware share: a byte-addressed data space whose
// items 0-113 persist only through command 51, the DAC word at 0xF0-0xF1,
// the command register at 0xFF, activation gating, release, DAC output mode
// and the analog output stage. Each board adds its byte order, activation
// command, live items and how it drives the output from its data.
class SimBoardFirmware : public SimBoard {
public:
    static constexpr int itemCount = 114;     // addresses 0-113 survive power-off after a save
    static constexpr int dacWordAddress = 0xF0;
    static constexpr int commandAddress = 0xFF;
    static constexpr std::uint8_t releaseCommand = 93;
    static constexpr std::uint8_t dacOutputCommand = 85;
    static constexpr std::uint8_t saveCommand = 51;

    ~SimBoardFirmware() override = default;

    // SimBoard: the adapter's view.
    void powerOn(OutputMode mode, qint64 nowMs) override;
    void powerOff(qint64 nowMs) override;
    bool activate(const QByteArray &command, qint64 nowMs) override; // boards ignore the chip's activation
    std::optional<std::vector<std::uint8_t>> readRegisters(int address, int count, qint64 nowMs) override;
    bool writeRegisters(int address, const std::vector<std::uint8_t> &bytes, qint64 nowMs) override;
    double output(qint64 nowMs) override;

    // The bench: what the sensor sees.
    void setPressure(double fraction) { pressure_ = fraction; }
    double pressure() const { return pressure_; }
    void setTemperature(double celsius) { temperature_ = celsius; }
    double temperature() const { return temperature_; }
    BoardSensor &sensor() { return sensor_; }
    const BoardSensor &sensor() const { return sensor_; }
    // Replaces the built-in sensor by another source of bridge millivolts.
    void setSignalSource(std::function<double(qint64 nowMs)> millivolts) { signalSource_ = std::move(millivolts); }
    // Peak amplitude of the converter noise on the live items, in counts.
    void setNoiseCounts(double counts) { noiseCounts_ = counts; }
    double noiseCounts() const { return noiseCounts_; }

    AnalogStage &stage() { return stage_; }
    void setStageErrors(double gainError, double offsetFraction) { stage_ = {gainError, offsetFraction}; }

    // State, for tests and the bench display.
    bool isPowered() const { return mode_ != OutputMode::Off; }
    bool isActive() const { return active_; }
    bool inDacOutputMode() const { return dacMode_; }
    int dacWord() const { return u16At(dacWordAddress); }
    // The code that drives the output stage now.
    int outputCode(qint64 nowMs);
    ByteOrder byteOrder() const { return order_; }

    // Data space access without the link, in the board's byte order.
    std::uint8_t ramByte(int address) const { return ram_.at(address); }
    std::uint8_t savedByte(int address) const { return saved_.at(address); }
    int u16At(int address) const;
    int s16At(int address) const;
    float floatAt(int address) const;
    // Fresh live values first, as a read over the link would see them.
    std::vector<std::uint8_t> peek(int address, int count, qint64 nowMs);
    // The non-volatile store as the save command leaves it.
    const std::array<std::uint8_t, itemCount> &nonVolatile() const { return saved_; }
    void loadNonVolatile(const std::array<std::uint8_t, itemCount> &image) { saved_ = image; }

protected:
    SimBoardFirmware(ByteOrder order, int spaceSize, std::uint32_t seed);

    // The bytes written at the command register are this board's activation.
    virtual bool isActivation(const std::vector<std::uint8_t> &command) const = 0;
    // Called on every activation, also a repeated one.
    virtual void activated() {}
    // A command this base does not know (the four-byte acquisition modes).
    virtual void boardCommand(const std::vector<std::uint8_t> & /*command*/) {}
    // Writes the live items that overlap [address, address + count) into the space.
    virtual void refreshLiveItems(int address, int count, qint64 nowMs) = 0;
    // The DAC code the firmware drives when not in DAC output mode.
    virtual double normalOutputCode(qint64 nowMs) = 0;
    // Power-up and power-down forget what only lives in the firmware's RAM.
    virtual void resetVolatileState() {}

    // Items in the board's byte order. A board's constructor writes its
    // factory contents this way and then keeps them with storeFactoryContents().
    void writeByte(int address, int value) { ram_.at(address) = static_cast<std::uint8_t>(value & 0xFF); }
    void writeU16(int address, int value);
    void writeFloat(int address, float value);
    void storeFactoryContents();
    static bool overlaps(int address, int count, int item, int size)
    {
        return address < item + size && item < address + count;
    }

    // The sensor's bridge output now, in mV.
    double signalMillivolts(qint64 nowMs) const;
    // One draw of converter noise in counts, within +-noiseCounts().
    double noise();

private:
    void runCommand(const std::vector<std::uint8_t> &command);

    std::mt19937 rng_;
    ByteOrder order_;
    int spaceSize_;
    std::vector<std::uint8_t> ram_;
    std::array<std::uint8_t, itemCount> saved_{};
    OutputMode mode_ = OutputMode::Off;
    bool active_ = false;
    bool dacMode_ = false;
    AnalogStage stage_;
    BoardSensor sensor_;
    std::function<double(qint64)> signalSource_;
    double pressure_ = 0.0;
    double temperature_ = 25.0;
    double noiseCounts_ = 0.0;
};

// Bench control commands for a board: "board-input", "board-temp",
// "board-output", "board-item", "board-state", "board-stage", "board-noise".
// nowMs gives the bench's present time (none: time 0).
void registerBoardControls(SimControl &control, SimBoardFirmware &board, std::function<qint64()> nowMs = {});

} // namespace rx::sim
