#pragma once

#include "workflow/workflowview.h"

#include <functional>

class QWidget;

namespace rx::chip {
class RamImage;
}
namespace rx::shell {
class frmTest;
}

namespace rx::workflow {

// The workflow's view on the main window: controls and timers found by their
// object names. Texts and selections the workflow sets do not run the
// workflow's own change handlers again (the steps run their follow-ups
// themselves); other parts of the window still see the changes.
class WindowWorkflowView final : public WorkflowView {
public:
    WindowWorkflowView(shell::frmTest &window, chip::RamImage &image);

    QString text(const QString &control) const override;
    void setText(const QString &control, const QString &text) override;
    int value(const QString &control) const override;
    void setValue(const QString &control, int value) override;
    int entryCount(const QString &list) const override;
    void setEntries(const QString &list, const QStringList &entries) override;
    ButtonFace buttonFace(const QString &button) const override;
    void setButtonFace(const QString &button, ButtonFace face) override;
    void setButtonEnabled(const QString &button, bool enabled) override;
    void setControlEnabled(const QString &control, bool enabled) override;
    void setTimerRunning(const QString &timer, bool running) override;
    bool isTimerRunning(const QString &timer) const override;
    void showStatus(const QString &text) override;
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;
    void refreshRegisterGrid() override;
    void refreshOptionPage() override;
    void keepResponsive() override;

    // True while the view itself changes a control.
    bool isChangingControls() const { return changing_ > 0; }

    // The grid page and the option page own their refreshes; until they hand
    // them over the grid is left alone and the image is shown on the
    // workflow's own controls and whatever option-page controls exist.
    std::function<void()> gridRefresh;
    std::function<void()> optionPageRefresh;

private:
    QWidget *widget(const QString &name) const;

    shell::frmTest &window_;
    chip::RamImage &image_;
    int changing_ = 0;
};

} // namespace rx::workflow
