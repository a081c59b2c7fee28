#pragma once

#include "chip/chipoperationview.h"
#include "chip/owiaccess.h"
#include "chip/ramimage.h"
#include "common/programprofile.h"
#include "common/prompt.h"
#include "common/statussink.h"
#include "link/adapterlink.h"
#include "sim/simbench.h"
#include "sim/simserialdevice.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace rx::chip::testing {

// Records everything an operation shows, in order, and keeps the last state
// of every button.
class RecordingView final : public ChipOperationView {
public:
    void setButtonFace(const QString &button, ButtonFace face) override
    {
        faces[button] = face;
        events << QStringLiteral("face %1 %2").arg(button).arg(int(face));
    }
    void setButtonEnabled(const QString &button, bool on) override
    {
        enabled[button] = on;
        events << QStringLiteral("enabled %1 %2").arg(button).arg(on);
    }
    void showStatus(const QString &text) override
    {
        statuses << text;
        events << QStringLiteral("status ") + text;
    }
    void setProgressMaximum(int maximum) override
    {
        progressMaximum = maximum;
        events << QStringLiteral("maximum %1").arg(maximum);
    }
    void setProgressValue(int value) override
    {
        progress.push_back(value);
        events << QStringLiteral("progress %1").arg(value);
    }
    void stopChipPolling() override { events << QStringLiteral("stop Timer_adc"); ++pollingStops; }
    void refreshRegisterGrid() override { events << QStringLiteral("refresh grid"); ++gridRefreshes; }
    void refreshOptionPage() override { events << QStringLiteral("refresh options"); ++optionRefreshes; }
    void keepResponsive() override
    {
        ++responsiveCalls;
        if (onResponsive)
            onResponsive();
    }

    ButtonFace face(const QString &button) const
    {
        const auto it = faces.find(button);
        return it == faces.end() ? ButtonFace::Face : it->second;
    }
    bool faceWasSet(const QString &button) const { return faces.count(button) > 0; }
    bool isEnabled(const QString &button) const
    {
        const auto it = enabled.find(button);
        return it == enabled.end() || it->second;
    }

    QStringList events;
    QStringList statuses;
    std::map<QString, ButtonFace> faces;
    std::map<QString, bool> enabled;
    int progressMaximum = 0;
    std::vector<int> progress;
    int pollingStops = 0, gridRefreshes = 0, optionRefreshes = 0, responsiveCalls = 0;
    std::function<void()> onResponsive;
};

// The simulated chip behind a socket that can spoil chosen reads: a read
// starting at an address fails while its count lasts, and fixed registers
// read a value of their own. Everything else goes to the chip.
class FlakySocket final : public sim::SimBoard {
public:
    explicit FlakySocket(sim::SimChip &chip) : chip_(chip) {}

    std::map<int, int> failingReads;        // address -> reads still to fail
    std::map<int, std::uint8_t> fixedValues; // address -> value it reads

    void powerOn(sim::OutputMode mode, qint64 now) override { chip_.powerOn(mode, now); }
    void powerOff(qint64 now) override { chip_.powerOff(now); }
    bool activate(const QByteArray &command, qint64 now) override { return chip_.activate(command, now); }
    void setEngineeringMode(bool on, qint64 now) override { chip_.setEngineeringMode(on, now); }
    void oneWireStart(qint64 now) override { chip_.oneWireStart(now); }
    std::optional<std::vector<std::uint8_t>> readRegisters(int address, int count, qint64 now) override
    {
        if (auto it = failingReads.find(address); it != failingReads.end() && it->second > 0) {
            --it->second;
            return std::nullopt;
        }
        auto bytes = chip_.readRegisters(address, count, now);
        if (bytes) {
            for (int k = 0; k < static_cast<int>(bytes->size()); ++k) {
                if (auto f = fixedValues.find(address + k); f != fixedValues.end())
                    (*bytes)[k] = f->second;
            }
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

// The program's link and register image against a simulated bench on
// virtual time. The chip sits behind a FlakySocket that passes everything
// until a test spoils something.
class ChipOpsBench : public ::testing::Test {
protected:
    ChipOpsBench()
        : profile_(ProgramProfile::rx40m()),
          ports_(bench.adapter(), *bench.virtualClock(), 3),
          link(profile_, ports_, bench.clock(), status_),
          image(profile_),
          owi(link, image)
    {
        auto socket = std::make_unique<FlakySocket>(bench.chip());
        flaky = socket.get();
        bench.useBoard(std::move(socket));
        link.setPortNumber(3);
    }

    // Current-loop power and the chip in command mode, as step 3 leaves it.
    void powerAndActivate()
    {
        ASSERT_EQ(link.Comm_Send(QStringLiteral("AVS_MA1"), 800), QStringLiteral("OK"));
        ASSERT_EQ(link.Comm_Send(QStringLiteral("SEND_ACT!"), 500), QStringLiteral("OK"));
        bench.adapter().clearLog();
    }
    void powerCycle()
    {
        link.Comm_Send(QStringLiteral("POWER_OFF!"), 500);
        bench.virtualClock()->sleepMs(100);
        powerAndActivate();
    }

    sim::SimChip &chip() { return bench.chip(); }
    qint64 now() { return bench.nowMs(); }
    const QStringList &sent() { return bench.adapter().commandLog(); }

    sim::SimBench bench{11};
    ProgramProfile profile_;
    sim::SimPortProvider ports_;
    NullStatusSink status_;
    AdapterLink link;
    RamImage image;
    OwiAccess owi;
    RecordingView view;
    RecordingPrompt prompt;
    FlakySocket *flaky = nullptr;
};

} // namespace rx::chip::testing
