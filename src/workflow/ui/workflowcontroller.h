#pragma once

#include "chip/owiaccess.h"
#include "workflow/calibrationworkflow.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace rx::shell {
class frmTest;
}

namespace rx::workflow {

// Steps 2 to 7 and the board release on the main window: fills the step
// lists at start-up, connects the step controls' events to the workflow's
// handlers and registers the start-up re-selection of the saved output type.
// Lives beside the window (not as its child) and goes before it.
class WorkflowController : public QObject {
    Q_OBJECT
public:
    explicit WorkflowController(shell::frmTest &window);
    ~WorkflowController() override;

    CalibrationWorkflow &workflow() { return *flow_; }

    // 输出类型 of the saved settings record (0-3), read by the start-up
    // re-selection of programs that re-select the saved output. Until the
    // record store hands its reader over, nothing is re-selected.
    void setSavedOutputType(std::function<std::optional<int>()> reader) { savedOutputType_ = std::move(reader); }

    // Start-up step 5 for the workflow's lists: the step-5/6 copies of the
    // option lists, the clamp lists and the point counts, with their first
    // selections.
    void fillStepLists();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wire();
    void onClick(const QString &button, std::function<void()> handler);
    void onChecked(const QString &option, std::function<void()> handler);
    void onSelection(const QString &list, std::function<void()> handler);
    void onTextChange(const QString &field, std::function<void()> handler);

    shell::frmTest &window_;
    chip::OwiAccess owi_;
    std::unique_ptr<CalibrationWorkflow> flow_;
    std::function<std::optional<int>()> savedOutputType_;
};

} // namespace rx::workflow
