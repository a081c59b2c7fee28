/*
 * Owns one WorkflowContext and the step objects built over it, and hands out references so that
 * every caller drives the steps over the same view, chip access and numbers. The members are
 * declared so that ctx_ is built before any step that is given it, and acquisition_ before
 * targets_ and targets_ before release_, which are passed them. The initialiser list follows that
 * order. Copying is deleted because the steps keep references to this object's ctx_.
 */
#pragma once

#include "workflow/acquisition.h"
#include "workflow/activation.h"
#include "workflow/boardrelease.h"
#include "workflow/channelsettings.h"
#include "workflow/daccalibration.h"
#include "workflow/outputtargetstep.h"
#include "workflow/workflowcontext.h"

namespace rx::workflow {

// Steps 2 to 7 and the board release over one context: what the window's
// handlers (and the command line) call.
class CalibrationWorkflow {
public:
    explicit CalibrationWorkflow(WorkflowContext context)
        : ctx_(context), acquisition_(ctx_), targets_(ctx_, acquisition_), activation_(ctx_), dac_(ctx_),
          channels_(ctx_), release_(ctx_, targets_)
    {
    }

    CalibrationWorkflow(const CalibrationWorkflow &) = delete;
    CalibrationWorkflow &operator=(const CalibrationWorkflow &) = delete;

    WorkflowContext &context() { return ctx_; }
    OutputTargetStep &targets() { return targets_; }
    TransmitterActivation &activation() { return activation_; }
    DacCalibration &dacCalibration() { return dac_; }
    ChannelSettings &channels() { return channels_; }
    Acquisition &acquisition() { return acquisition_; }
    BoardRelease &release() { return release_; }

private:
    WorkflowContext ctx_;
    Acquisition acquisition_;
    OutputTargetStep targets_;
    TransmitterActivation activation_;
    DacCalibration dac_;
    ChannelSettings channels_;
    BoardRelease release_;
};

} // namespace rx::workflow
