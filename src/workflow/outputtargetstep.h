#pragma once

#include "workflow/outputtarget.h"
#include "workflow/workflowcontext.h"

#include <QString>

#include <optional>

namespace rx::workflow {

class Acquisition;

// Step 2: the four target buttons, the clamp lists that follow the target,
// and the output range fields whose values the adapter keeps.
class OutputTargetStep {
public:
    static constexpr int targetCommandMs = 800;
    static constexpr int rangeStoreMs = 300;
    static constexpr int rangeSaveMs = 400;
    static constexpr int afterSaveMs = 100;
    static inline const QString rangeRefusedText = QStringLiteral("数据设置范围不合适，请修改");
    static inline const QString voltageHighReset = QStringLiteral("10");

    OutputTargetStep(WorkflowContext &context, Acquisition &acquisition) : ctx_(context), acquisition_(acquisition) {}

    // Click of a target button. True when the adapter answered "OK".
    bool selectTarget(OutputTarget target);

    // Change of Text_bs_vjl, Text_bs_vjh, Text_bs_ajl or Text_bs_ajh.
    void rangeFieldChanged(const QString &field);
    // LostFocus of Text_bs_ajl or Text_bs_ajh: the value goes to the adapter.
    void rangeFieldLostFocus(const QString &field);
    // Click of Command_JZ_SAVE: all four values, then made permanent.
    void saveRanges();

    // Start-up of a program that re-selects the saved output type (输出类型
    // 0-3): that button turns green and its Click runs; failures are ignored.
    void reselectSaved(std::optional<int> outputType);

private:
    void storeRange(const QString &field, const QString &name, int timeoutMs);

    WorkflowContext &ctx_;
    Acquisition &acquisition_;
};

} // namespace rx::workflow
