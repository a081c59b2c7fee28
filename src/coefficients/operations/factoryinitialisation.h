#pragma once

#include "records/calibrationrecord.h"
#include "view/operatorview.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace rx::chip {
class OwiAccess;
}

namespace rx::coefficients {

// The chip identity as ChipID: eight upper-case hexadecimal digits.
QString chipIdText(std::uint32_t identity);

// "工厂写入": prepares a fresh board in one run: the configuration registers
// for the chosen output, a new random identity, the recommended channel
// set-up, then compute-and-write with the readings already in the table
// (whatever its outcome), and the release. The caller sets FactoryInitDone
// before it runs, so the compute-and-write inside sees it.
class FactoryInitialisation {
public:
    enum class Result {
        Done,         // the chip answered; compute-and-write ran and the board is released
        NoAnswer,     // 0xA1 read back "Err": "连接失败！"
        NotConnected, // 0x00 did not read "129" before the write: nothing burned
    };

    // A uniform draw of 0 … 2^31 − 1 for the new identity.
    using IdentitySource = std::function<std::uint32_t()>;

    // The window's own steps that the initialisation runs as they stand.
    struct WindowSteps {
        // The recommended channel set-up: clamps "22.5" and "3.516", the
        // recommended excitation, pressure PGA entry 9, DAC reference entry 0,
        // apply settings, option-page download, with the clamps set again
        // after every step that may reload them and the grid refreshed.
        std::function<void()> applyFactorySettings;
        // The Click of Command_XUJS: compute-and-write with the step controls
        // as they are now (FactoryInitDone already set).
        std::function<void()> runComputeAndWrite;
    };

    // `activationCommand` is the activation of step 3, "SEND_ACT!" with its suffix.
    FactoryInitialisation(chip::OwiAccess &owi, OperatorView &view, WindowSteps steps, QString activationCommand);

    // Replaces the random source (tests).
    void setIdentitySource(IdentitySource source) { drawIdentity_ = std::move(source); }

    // The Click of Command_fc_init. `target` is the green button of step 2.
    Result run(std::optional<records::OutputType> target);

    // The identity given in the last run; empty before one got that far.
    const QString &ChipID() const { return ChipID_; }

private:
    void configureOutput(std::optional<records::OutputType> target);
    void giveNewIdentity();

    chip::OwiAccess &owi_;
    OperatorView &view_;
    WindowSteps steps_;
    QString activationCommand_;
    IdentitySource drawIdentity_;
    QString ChipID_;
};

} // namespace rx::coefficients
