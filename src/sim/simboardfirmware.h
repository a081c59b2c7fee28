#pragma once

#include "common/programprofile.h"
#include "sim/simboard.h"
#include "sim/simoutputstage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace rx {
class Clock;
}

namespace rx::sim {

class SimControl;
class SimSensor;

// What RX-40M and RX-9K firmware share: a byte-addressed data space whose
// items 0-113 persist only through command 51, the DAC word at 0xF0-0xF1,
// the command register at 0xFF, activation gating, release, DAC output mode
// and the analog output stage. Each board adds its byte order, activation
// command, live items and how it drives the output from its data.
class SimBoardFirmware : public SimBoard {
public:
    static constexpr int itemCount = 114; // addresses 0-113 survive power-off after a save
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

    // The sensor on the bench; the board's converter adds its own noise
    // (standard deviation in counts of that converter).
    SimSensor &sensor() { return sensor_; }
    const SimSensor &sensor() const { return sensor_; }
    void setNoiseCounts(double sigma) { noiseSigma_ = sigma; }
    double noiseCounts() const { return noiseSigma_; }

    SimOutputStage &outputStage() { return stage_; }
    const SimOutputStage &outputStage() const { return stage_; }
    // Current-loop stage errors: gain relative (0.002 is +0.2 %), offset in mA.
    void setStageErrors(double gain, double offsetMilliamps)
    {
        stage_.setErrors(SimOutputStage::Kind::Current, {gain, offsetMilliamps});
    }
    OutputMode outputMode() const { return mode_; }

    // Faults the bench can give the board. Silent: nothing over the one-wire
    // link is answered, reads and writes fail, the board keeps its state and
    // its output. NoActivation: the board drops out of communication and
    // refuses its activation command, so typed reads stay unanswered.
    enum class Fault { None, Silent, NoActivation };
    void setFault(Fault fault);
    Fault fault() const { return fault_; }
    static QString faultName(Fault fault);
    static std::optional<Fault> faultFromName(const QString &name);
    // A board saved with another product type at address 0 (RX-9K: type and
    // current source in one byte): the byte changes in the data space and in
    // the non-volatile store, as if that board had been put on the socket.
    void setProductType(std::uint8_t type);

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
    SimBoardFirmware(SimSensor &sensor, ByteOrder order, int spaceSize, std::uint32_t seed,
                     SimOutputStage::CurrentScale scale);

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

    // The bridge output in mV as the board's input sees it; an open bridge
    // drives the input far past any range, a shorted one gives 0.
    double signalMillivolts() const;
    // Converter noise of the next conversion, in counts.
    double noise();

private:
    void runCommand(const std::vector<std::uint8_t> &command);

    SimSensor &sensor_;
    std::uint32_t noiseSeed_; // apart from the output stage's draws
    std::uint64_t sample_ = 0;
    ByteOrder order_;
    int spaceSize_;
    std::vector<std::uint8_t> ram_;
    std::array<std::uint8_t, itemCount> saved_{};
    OutputMode mode_ = OutputMode::Off;
    bool active_ = false;
    bool dacMode_ = false;
    Fault fault_ = Fault::None;
    SimOutputStage stage_;
    double noiseSigma_ = 0.0;
};

// Bench commands for a board with firmware: board-output, board-item,
// board-state, board-stage, board-noise, board-fault, board-type. Pressure
// and temperature are the sensor's commands.
void registerBoardControls(SimControl &control, SimBoardFirmware &board, const Clock &clock);

} // namespace rx::sim
