#pragma once

#include "chip/chipoperationview.h"

#include <functional>

namespace rx::shell { class frmTest; }

namespace rx::chip::ui {

// The chip operations' view bound to the main window: button colours through
// the step states, the first status panel, the progress bar and Timer_adc.
class WindowChipView final : public ChipOperationView {
public:
    explicit WindowChipView(shell::frmTest &window) : window_(window) {}

    std::function<void()> onRefreshGrid;
    std::function<void()> onRefreshOptions;
    // Between retries and test cycles; the window's plain pump when empty.
    std::function<void()> onKeepResponsive;

    void setButtonFace(const QString &button, ButtonFace face) override;
    void setButtonEnabled(const QString &button, bool enabled) override;
    void showStatus(const QString &text) override;
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;
    void stopChipPolling() override;
    void refreshRegisterGrid() override;
    void refreshOptionPage() override;
    void keepResponsive() override;

private:
    shell::frmTest &window_;
};

} // namespace rx::chip::ui
