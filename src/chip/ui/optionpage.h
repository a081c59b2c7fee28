#pragma once

#include <QObject>

class QComboBox;
class QWidget;

namespace rx::shell {
class frmTest;
}

namespace rx::chip::ui {

// The register option page on tab 2 ("高级功能"): one control per bit field
// in a frame per register, the STATUS boxes, the clamp read-outs and the DAC
// test frame. The page's pack and unpack are the option page's own
// (workflow/optionpage.h), working on these controls through the window's view.
class OptionPage : public QObject {
    Q_OBJECT
public:
    explicit OptionPage(shell::frmTest &window);

    // Start-up: every option list and its twins in steps 5 and 6.
    void fillLists();

    // The Click of Command_ram_xuxiang: the image into the controls, the
    // clamp texts of step 6 and the scale texts.
    void Command_ram_xuxiang_Click();

private:
    void build(QWidget *page);
    void wireMirroring();

    shell::frmTest &window_;
};

} // namespace rx::chip::ui
