#pragma once

#include "chip/fieldpacking.h"

#include <QObject>

#include <optional>

class QComboBox;
class QWidget;

namespace rx::shell { class frmTest; }

namespace rx::chip::ui {

// The register option page on tab 2 ("高级功能"): one control per bit field
// in a frame per register, the STATUS boxes, the clamp read-outs and the DAC
// test frame. Unpack shows the register image; pack writes the image only.
class OptionPage : public QObject {
    Q_OBJECT
public:
    explicit OptionPage(shell::frmTest &window);

    // Start-up: every option list and its twins in steps 5 and 6.
    void fillLists();

    // The Click of Command_ram_xuxiang: the image into the controls, the
    // clamp texts of step 6 and the scale texts.
    void Command_ram_xuxiang_Click();
    // The option page's values as the controls show them.
    OptionPageValues values() const;
    // Packs the page into 0xA1-0xA6 of the image.
    void packIntoImage();

    // Full-scale factor of the output type whose step-2 button is green.
    std::optional<double> activeClampScale() const;

private:
    void build(QWidget *page);
    void wireMirroring();

    shell::frmTest &window_;
};

} // namespace rx::chip::ui
