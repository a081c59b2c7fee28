#pragma once

#include "chip/chipoperationview.h"

#include <QString>

#include <map>

namespace rx::chip {
class OwiAccess;
}

// What the coefficient writers show the operator. It extends the chip
// operations' view, so one window object serves both and the burn and the
// full read they call report through the same controls.
namespace rx::coefficients {

// Controls and timers the coefficient writers touch, by their object names.
namespace control {
inline const QString Command_test = QStringLiteral("Command_test");
inline const QString Command_scale_read = QStringLiteral("Command_scale_read");
inline const QString Command_scal_en = QStringLiteral("Command_scal_en");
inline const QString Command_fac = QStringLiteral("Command_fac");
inline const QString Command_fc_init = QStringLiteral("Command_fc_init");
inline const QString Text_scale_off = QStringLiteral("Text_scale_off");
inline const QString Text_scale_s = QStringLiteral("Text_scale_s");
inline const QString Text_scale_off_X = QStringLiteral("Text_scale_off_X");
inline const QString Text_scale_s_X = QStringLiteral("Text_scale_s_X");
inline const QString HP0 = QStringLiteral("HP0");
inline const QString LP0 = QStringLiteral("LP0");
inline const QString HP1 = QStringLiteral("HP1");
inline const QString LP1 = QStringLiteral("LP1");
inline const QString Combo_raw_p = QStringLiteral("Combo_raw_p");
inline const QString Combo_odr_p_shidi = QStringLiteral("Combo_odr_p_shidi");
inline const QString Timer_adc = QStringLiteral("Timer_adc");
inline const QString Timer_amp = QStringLiteral("Timer_amp");
inline const QString Timer_VOT = QStringLiteral("Timer_VOT");
} // namespace control

class CoefficientOperationView : public chip::ChipOperationView {
public:
    // A text box's text.
    virtual void setText(const QString &textBox, const QString &text) = 0;
    // Selects a list entry; its twin follows, as the window mirrors them.
    virtual void setValue(const QString &list, int index) = 0;
    // Starts or stops Timer_adc, Timer_amp or Timer_VOT. (stopChipPolling()
    // stays the way to stop Timer_adc, as for the chip operations.)
    virtual void setTimerRunning(const QString &timer, bool running) = 0;
    // The Click of Command_gengxin_ram: the option page packed into the
    // image, the grid refreshed and register 0x30 written 0.
    virtual void downloadOptionPage() = 0;
};

// The window's steps that factory initialisation runs as they stand.
class FactoryInitialisationView : public CoefficientOperationView {
public:
    // The recommended channel set-up: clamps "22.5" and "3.516", the
    // recommended excitation, pressure PGA entry 9, DAC reference entry 0,
    // apply settings, option-page download, with the clamps set again after
    // every step that may reload them and the grid refreshed.
    virtual void applyFactorySettings() = 0;
    // The Click of Command_XUJS: compute-and-write with the step controls as
    // they are now (FactoryInitDone already set).
    virtual void runComputeAndWrite() = 0;
};

// A view without a window (command line, tests): shows nothing unless a
// subclass overrides it, remembers texts and list selections. Its option
// page is the image itself: the download packs the image's own option
// values, with the selections made through setValue, back into the
// image and writes 0x30 = 0, as the window's download does when its option
// page shows the image.
class HeadlessCoefficientView : public CoefficientOperationView {
public:
    explicit HeadlessCoefficientView(chip::OwiAccess &owi) : owi_(owi) {}

    void setButtonFace(const QString &, chip::ButtonFace) override {}
    void setButtonEnabled(const QString &, bool) override {}
    void showStatus(const QString &) override {}
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
    void stopChipPolling() override {}
    void refreshRegisterGrid() override {}
    void refreshOptionPage() override {}
    void keepResponsive() override {}
    void setText(const QString &textBox, const QString &text) override { texts[textBox] = text; }
    void setValue(const QString &list, int index) override { selections[list] = index; }
    void setTimerRunning(const QString &, bool) override {}
    void downloadOptionPage() override;

    std::map<QString, QString> texts;
    std::map<QString, int> selections;

private:
    chip::OwiAccess &owi_;
};

} // namespace rx::coefficients
