#pragma once

#include "workflow/workflowview.h"

#include <QHash>
#include <QSet>

#include <functional>

namespace rx::chip {
class RamImage;
}

namespace rx::workflow {

// The step controls as plain data, for running the workflow without a window
// (the command line, tests). Lists start filled as the window fills them at
// start-up; refreshOptionPage() unpacks the image into the option-page
// controls and their step twins as the option page does.
class MemoryWorkflowView : public WorkflowView {
public:
    explicit MemoryWorkflowView(chip::RamImage &image);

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
    void setProgressMaximum(int maximum) override { progressMaximum_ = maximum; }
    void setProgressValue(int value) override { progressValue_ = value; }
    void refreshRegisterGrid() override { ++gridRefreshes_; }
    void refreshOptionPage() override;
    void keepResponsive() override;

    // Controls start enabled; this tells whether one was disabled since.
    bool isEnabled(const QString &control) const { return !disabled_.contains(control); }
    QStringList entries(const QString &list) const { return entries_.value(list); }
    QString statusText() const { return status_; }
    const QStringList &statusHistory() const { return statusHistory_; }
    int progressMaximum() const { return progressMaximum_; }
    int progressValue() const { return progressValue_; }
    int gridRefreshes() const { return gridRefreshes_; }
    int optionRefreshes() const { return optionRefreshes_; }
    // Runs whenever an operation lets the window breathe (retries, pauses).
    void setResponsiveHook(std::function<void()> hook) { responsiveHook_ = std::move(hook); }

private:
    chip::RamImage &image_;
    QHash<QString, QString> texts_;
    QHash<QString, int> values_;
    QHash<QString, QStringList> entries_;
    QHash<QString, ButtonFace> faces_;
    QSet<QString> disabled_;
    QSet<QString> runningTimers_;
    QString status_;
    QStringList statusHistory_;
    int progressMaximum_ = 0;
    int progressValue_ = 0;
    int gridRefreshes_ = 0;
    int optionRefreshes_ = 0;
    std::function<void()> responsiveHook_;
};

} // namespace rx::workflow
