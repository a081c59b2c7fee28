#pragma once

#include "coefficients/operations/coefficientoperationview.h"

#include <functional>

namespace rx::chip::ui {
class ChipPage;
}
namespace rx::workflow {
class WindowWorkflowView;
}

namespace rx::coefficients::ui {

// The coefficient writers' view on the main window, made of the two views
// the window already has: button colours, status, progress, grid and option
// page through the chip page's; texts, list selections and timers through
// the workflow's; the option-page download is the chip page's own Click.
class WindowCoefficientView final : public FactoryInitialisationView {
public:
    WindowCoefficientView(chip::ui::ChipPage &chipPage, workflow::WindowWorkflowView &workflowView)
        : chipPage_(chipPage), workflowView_(workflowView)
    {
    }

    // The two steps factory initialisation runs as the window has them.
    std::function<void()> onApplyFactorySettings;
    std::function<void()> onComputeAndWrite;

    void setButtonFace(const QString &button, chip::ButtonFace face) override;
    void setButtonEnabled(const QString &button, bool enabled) override;
    void showStatus(const QString &text) override;
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;
    void stopChipPolling() override;
    void refreshRegisterGrid() override;
    void refreshOptionPage() override;
    void keepResponsive() override;
    void setText(const QString &textBox, const QString &text) override;
    void setValue(const QString &list, int index) override;
    void setTimerRunning(const QString &timer, bool running) override;
    void downloadOptionPage() override;
    void applyFactorySettings() override;
    void runComputeAndWrite() override;

private:
    chip::ui::ChipPage &chipPage_;
    workflow::WindowWorkflowView &workflowView_;
};

} // namespace rx::coefficients::ui
