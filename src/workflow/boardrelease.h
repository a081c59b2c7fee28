#pragma once

#include "workflow/workflowcontext.h"

namespace rx::workflow {

class OutputTargetStep;

// "释放板卡": the chip leaves its command mode for good, the board's supply
// goes off, the register steps count as not done, and the active target is
// selected again so its meter shows the board's output.
class BoardRelease {
public:
    static constexpr int powerOffMs = 500;

    BoardRelease(WorkflowContext &context, OutputTargetStep &targets) : ctx_(context), targets_(targets) {}

    // The Click of Command_BS_JZ_END. False when the chip did not answer the
    // probe: then nothing changed.
    bool release();

private:
    WorkflowContext &ctx_;
    OutputTargetStep &targets_;
};

} // namespace rx::workflow
