#pragma once

#include "chip/ui/optionpage.h"
#include "chip/ui/registergrid.h"

#include <QObject>

namespace rx::shell {
class frmTest;
}

namespace rx::chip {
class CommunicationTest;
}

namespace rx::chip::ui {

// The chip's part of the main window: the option page (tab 2), the register
// grid (tab 3) and the chip operations behind "全读数据", "数据固化",
// "CRC计算", "DAC输出", "通信测试", "更新内存、下载数据" and "下载数据".
// Lives beside the window (not as its child), goes before it, and is
// constructed before its start-up.
class ChipPage : public QObject {
    Q_OBJECT
public:
    static inline const QString stopTestCaption = QStringLiteral("停止测试");

    explicit ChipPage(shell::frmTest &window);
    ~ChipPage() override;

    void Command_OWI_READ_Click();
    void Command_EEPROM_WR_Click();
    void Command_CRC_Click();
    void Command_ram_wr_Click();
    void Command_gengxin_ram_Click();
    void Command_ram_xuxiang_Click() { options_->Command_ram_xuxiang_Click(); }
    void Command_dac__wr_Click();
    // Starts the communication test; while it runs, the same button stops it.
    void Command_DAC_WRITE_Click();
    bool communicationTestRunning() const { return commTest_ != nullptr; }

    OptionPage &options() { return *options_; }
    RegisterGrid &grid() { return *grid_; }

private:
    void wire(const QString &button, void (ChipPage::*handler)());
    int exitTimeIndex() const;

    shell::frmTest &window_;
    OptionPage *options_;
    RegisterGrid *grid_;
    CommunicationTest *commTest_ = nullptr;
};

} // namespace rx::chip::ui
