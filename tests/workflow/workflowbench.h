#pragma once

#include "chip/owiaccess.h"
#include "chip/ramimage.h"
#include "common/programprofile.h"
#include "common/prompt.h"
#include "common/statussink.h"
#include "link/adapterlink.h"
#include "sim/simbench.h"
#include "sim/simserialdevice.h"
#include "workflow/calibrationworkflow.h"
#include "workflow/memoryworkflowview.h"
#include "workflow/workflowcontrols.h"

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

// The simulated chip behind a socket that can spoil chosen reads: fixed
// registers read a value of their own, and reads starting at an address can
// be bent while their count lasts.
class SpoilingSocket final : public sim::SimBoard {
public:
    explicit SpoilingSocket(sim::SimChip &chip) : chip_(chip) {}

    std::map<int, std::uint8_t> fixedValues; // address -> value it reads
    std::map<int, int> bentReads;            // first address -> reads still to bend (first byte + 1)

    void powerOn(sim::OutputMode mode, qint64 now) override { chip_.powerOn(mode, now); }
    void powerOff(qint64 now) override { chip_.powerOff(now); }
    bool activate(const QByteArray &command, qint64 now) override { return chip_.activate(command, now); }
    void setEngineeringMode(bool on, qint64 now) override { chip_.setEngineeringMode(on, now); }
    void oneWireStart(qint64 now) override { chip_.oneWireStart(now); }
    std::optional<std::vector<std::uint8_t>> readRegisters(int address, int count, qint64 now) override
    {
        auto bytes = chip_.readRegisters(address, count, now);
        if (!bytes)
            return bytes;
        for (int k = 0; k < static_cast<int>(bytes->size()); ++k) {
            if (auto f = fixedValues.find(address + k); f != fixedValues.end())
                (*bytes)[k] = f->second;
        }
        if (auto b = bentReads.find(address); b != bentReads.end() && b->second > 0) {
            --b->second;
            (*bytes)[0] = static_cast<std::uint8_t>((*bytes)[0] + 1);
        }
        return bytes;
    }
    bool writeRegisters(int address, const std::vector<std::uint8_t> &bytes, qint64 now) override
    {
        return chip_.writeRegisters(address, bytes, now);
    }
    double output(qint64 now) override { return chip_.output(now); }

private:
    sim::SimChip &chip_;
};

// The workflow over the program's link and register image against a
// simulated bench on virtual time, with the step controls in memory.
class WorkflowBench : public ::testing::Test {
protected:
    explicit WorkflowBench(ProgramProfile profile = ProgramProfile::rx40m())
        : profile_(std::move(profile)),
          ports_(bench.adapter(), *bench.virtualClock(), 3),
          link(profile_, ports_, bench.clock(), status_),
          image(profile_),
          owi(link, image),
          view(image),
          flow(WorkflowContext{link, owi, view, prompt, SharedNumbers{DAC_HI_OUT, PADC_NOW}})
    {
        auto spoiling = std::make_unique<SpoilingSocket>(bench.chip());
        socket = spoiling.get();
        bench.useBoard(std::move(spoiling));
        link.setPortNumber(3);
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
    MemoryWorkflowView view;
    ScriptedPrompt prompt;
    double DAC_HI_OUT = 0.0;
    qint32 PADC_NOW = 0;
    CalibrationWorkflow flow;
    SpoilingSocket *socket = nullptr;
};

} // namespace rx::workflow::testing
