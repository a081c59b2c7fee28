#pragma once

#include "chip/owiaccess.h"
#include "chip/ramimage.h"
#include "common/programprofile.h"
#include "common/prompt.h"
#include "common/statussink.h"
#include "faultysocket.h"
#include "link/adapterlink.h"
#include "sim/simbench.h"
#include "sim/simserialdevice.h"
#include "view/controlnames.h"
#include "view/memoryoperatorview.h"
#include "workflow/calibrationworkflow.h"
#include "workflow/optionpage.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace rx::workflow::testing {

// Message boxes, answered at once; a test can act when one appears (the
// operator applying pressure before confirming, a timer tick meanwhile).
class ScriptedPrompt final : public Prompt {
public:
    void message(const QString &text) override
    {
        messages << text;
        if (onMessage)
            onMessage(text);
    }
    QStringList messages;
    std::function<void(const QString &)> onMessage;
};

// The workflow over the program's link and register image against a
// simulated bench on virtual time, with the step controls in memory.
class WorkflowBench : public ::testing::Test {
protected:
    explicit WorkflowBench(ProgramProfile profile = ProgramProfile::rx40m())
        : profile_(std::move(profile)), ports_(bench.adapter(), *bench.virtualClock(), 3),
          link(profile_, ports_, bench.clock(), status_), image(profile_), owi(link, image),
          flow(WorkflowContext{link, owi, view, prompt, SharedNumbers{DAC_HI_OUT, PADC_NOW}})
    {
        auto spoiling = std::make_unique<testsupport::FaultySocket>(bench.chip());
        socket = spoiling.get();
        bench.useBoard(std::move(spoiling));
        link.setPortNumber(3);
        workflow::optionpage::attachTo(view, image);
        // What the saved setup record puts into the step controls.
        view.setText(control::Text_bs_vjl, QStringLiteral("1"));
        view.setText(control::Text_bs_vjh, QStringLiteral("5"));
        view.setText(control::Text_bs_ajl, QStringLiteral("4"));
        view.setText(control::Text_bs_ajh, QStringLiteral("20"));
        view.setValue(control::Combo_jz_temnum, 0);
        view.setValue(control::Combo_jz_ylnum, 2); // four points
    }

    // Step 2 and 3 as an operator does them; asserts both worked.
    void selectAndActivate(OutputTarget target = OutputTarget::CurrentLoop)
    {
        ASSERT_TRUE(flow.targets().selectTarget(target));
        ASSERT_EQ(flow.activation().activate(), TransmitterActivation::Result::Activated);
    }

    qint64 now() { return bench.nowMs(); }
    std::uint8_t chipRegister(int address) { return bench.chip().registerValue(address, now()); }
    const QStringList &sent() { return bench.adapter().commandLog(); }
    void wait(int ms) { bench.virtualClock()->sleepMs(ms); }

    sim::SimBench bench{7};
    ProgramProfile profile_;
    sim::SimPortProvider ports_;
    NullStatusSink status_;
    AdapterLink link;
    chip::RamImage image;
    chip::OwiAccess owi;
    MemoryOperatorView view;
    ScriptedPrompt prompt;
    double DAC_HI_OUT = 0.0;
    qint32 PADC_NOW = 0;
    CalibrationWorkflow flow;
    testsupport::FaultySocket *socket = nullptr;
};

} // namespace rx::workflow::testing
