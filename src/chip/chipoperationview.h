#pragma once

#include <QString>

// What the chip operations show the operator. The main window binds these to
// its controls; the command line prints the status texts; tests record them.
namespace rx::chip {

// Controls the chip operations colour or enable, by their object names.
namespace control {
inline const QString Command_OWI_READ = QStringLiteral("Command_OWI_READ");
inline const QString Command_WR_ACT = QStringLiteral("Command_WR_ACT");
inline const QString Command_dac_jz = QStringLiteral("Command_dac_jz");
inline const QString Command_set_ok = QStringLiteral("Command_set_ok");
inline const QString Command_EEPROM_WR = QStringLiteral("Command_EEPROM_WR");
inline const QString Command_XUJS = QStringLiteral("Command_XUJS");
inline const QString Command_autoset_pga = QStringLiteral("Command_autoset_pga");
} // namespace control

// A step button's background: normal face (not done or reset), green (done), red (failed).
enum class ButtonFace { Face, Green, Red };

class ChipOperationView {
public:
    virtual ~ChipOperationView() = default;

    virtual void setButtonFace(const QString &button, ButtonFace face) = 0;
    virtual void setButtonEnabled(const QString &button, bool enabled) = 0;
    // The first panel of the status bar.
    virtual void showStatus(const QString &text) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressValue(int value) = 0;
    // Stops Timer_adc, whose chip polling must not interleave with the operation.
    virtual void stopChipPolling() = 0;
    // The Click of Command_ram_bg: the grid shows the image again.
    virtual void refreshRegisterGrid() = 0;
    // The Click of Command_ram_xuxiang: the option page shows the image again.
    virtual void refreshOptionPage() = 0;
    // Called between retries and between test cycles: the window paints and
    // takes the clicks an operation may be stopped by.
    virtual void keepResponsive() = 0;
};

// Shows nothing; for callers that only want the result.
class SilentChipView : public ChipOperationView {
public:
    void setButtonFace(const QString &, ButtonFace) override {}
    void setButtonEnabled(const QString &, bool) override {}
    void showStatus(const QString &) override {}
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
    void stopChipPolling() override {}
    void refreshRegisterGrid() override {}
    void refreshOptionPage() override {}
    void keepResponsive() override {}
};

} // namespace rx::chip
