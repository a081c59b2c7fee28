#pragma once

#include "chip/chipsteps.h"
#include "chip/fullread.h"
#include "chip/owiaccess.h"
#include "chip/ramimage.h"
#include "coefficients/operations/factoryinitialisation.h"
#include "common/programprofile.h"
#include "common/prompt.h"
#include "common/statussink.h"
#include "link/adapterlink.h"
#include "recordingview.h"
#include "records/calibrationrecord.h"
#include "sim/simbench.h"
#include "sim/simserialdevice.h"
#include "view/controlnames.h"
#include "workflow/optionpage.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace rx::coefficients::testing {

// Records what an operation shows; its option page shows the image as the
// window's does.
class RecordingOpsView : public testsupport::RecordingView {
public:
    explicit RecordingOpsView(const chip::RamImage &image) { workflow::optionpage::attachTo(*this, image); }

    // The window's steps factory initialisation runs, recorded.
    FactoryInitialisation::WindowSteps windowSteps()
    {
        return {[this] { events << QStringLiteral("factory settings"); },
                [this] {
                    events << QStringLiteral("compute and write");
                    if (onComputeAndWrite)
                        onComputeAndWrite();
                }};
    }

    std::function<void()> onComputeAndWrite;
};

// How a target powers the board and what the bench test expects of it.
struct TargetCase {
    const char *name;
    records::OutputType target;
    const char *powerCommand;
    double fullScale; // of the output stage
    double low;       // calibrated range
    double high;
};

// The program's link, image and register traffic against a simulated bench
// on virtual time, with the steps before compute-and-write done the way the
// workflow does them: activation, full read, output DAC calibration,
// channel settings for raw collection, readings at pressures set on the bench.
class OpsBench : public ::testing::Test {
protected:
    OpsBench()
        : profile_(ProgramProfile::rx40m()), ports_(bench.adapter(), *bench.virtualClock(), 3),
          link(profile_, ports_, bench.clock(), status_), image(profile_), owi(link, image), view(image)
    {
        link.setPortNumber(3);
    }

    sim::SimChip &chip() { return bench.chip(); }
    qint64 now() { return bench.nowMs(); }
    void wait(int ms) { bench.virtualClock()->sleepMs(ms); }

    void power(const char *powerCommand = "AVS_MA1")
    {
        ASSERT_EQ(link.Comm_Send(QString::fromLatin1(powerCommand), 800), QStringLiteral("OK"));
    }
    void activate() { ASSERT_EQ(link.Comm_Send(QStringLiteral("SEND_ACT!"), 500), QStringLiteral("OK")); }
    void powerCycle(const char *powerCommand)
    {
        link.Comm_Send(QStringLiteral("POWER_OFF!"), 500);
        wait(100);
        power(powerCommand);
    }

    // Step 3: power, activation and the full read into the image.
    void connectBoard(const char *powerCommand = "AVS_MA1")
    {
        power(powerCommand);
        activate();
        MemoryOperatorView silent;
        ASSERT_EQ(chip::FullRead(owi, silent).OWI_READ_ALL(QStringLiteral("1")), chip::FullRead::Result::Done);
    }

    void writeImage(int address, std::vector<std::uint8_t> bytes)
    {
        for (std::size_t k = 0; k < bytes.size(); ++k)
            image.set(address + static_cast<int>(k), bytes[k]);
        owi.OWI_WRITE(chip::hexAddress(address), static_cast<int>(bytes.size()) - 1);
    }

    // Step 4 against the true output: the correction that makes codes 1/6 and
    // 5/6 of the DAC range give 1/6 and 5/6 of full scale. Returns the
    // output measured at the high point, as DAC_HI_OUT.
    double calibrateDac(double fullScale)
    {
        writeImage(0xC5, {0, 0, 0, 0});
        auto measure = [&](int code) {
            writeImage(0x12, {std::uint8_t(code >> 8), std::uint8_t(code & 0xFF)});
            return bench.adapter().trueOutput(now());
        };
        const double m1 = measure(10923), m3 = measure(54613);
        const double n1 = 65536.0 / 6.0, n3 = 5.0 * 65536.0 / 6.0;
        const double k = (m3 - m1) / (n3 - n1);
        const double b = m1 - k * n1;
        const double dHi = (fullScale * 5.0 / 6.0 - b) / k, dLo = (fullScale / 6.0 - b) / k;
        const double g = (dHi - dLo) / 43691.0;
        const int offset = int(std::nearbyint(32767.0 * (10922.0 / 65535.0 - dLo / (65535.0 * g))));
        const int gain = int(std::nearbyint(65535.0 * (g - 1.0)));
        writeImage(0xC5, {std::uint8_t((offset >> 8) & 0xFF), std::uint8_t(offset & 0xFF),
                          std::uint8_t((gain >> 8) & 0xFF), std::uint8_t(gain & 0xFF)});
        activate(); // ends the direct DAC output
        return m3;
    }

    // Step 6 for collection: raw results, corrections off, gain 96 at 10 Hz.
    void setChannelsForCollection()
    {
        writeImage(0x30, {0});
        writeImage(0xA4, {0xB9});
        writeImage(0xA5, {std::uint8_t((image.at(0xA5) & 0xC0) | 0x01)});
        writeImage(0xA9, {0, 0});
        writeImage(0xC9, {0, 0, 0, 0});
        writeImage(0xCD, {0});
        writeImage(0xB9, {0, 0, 0});
        writeImage(0xBC, {1, 0, 0});
        writeImage(0xD7, {0});
        writeImage(0x30, {3});
    }

    // Step 7: the raw pressure result at each pressure, read as the
    // conversion display reads it (0x06–0x08).
    std::vector<double> collect(const std::vector<double> &pressures)
    {
        std::vector<double> readings;
        for (double p : pressures) {
            bench.sensor().setPressure(p);
            wait(300);
            const auto bytes = owi.peekRegisters(0x06, 3, 350);
            EXPECT_TRUE(bytes.has_value());
            readings.push_back(bytes ? chip::decodeSigned24(std::uint8_t((*bytes)[0]), std::uint8_t((*bytes)[1]),
                                                            std::uint8_t((*bytes)[2]))
                                     : 0);
        }
        return readings;
    }

    double outputAt(double pressure)
    {
        bench.sensor().setPressure(pressure);
        wait(400);
        return bench.adapter().trueOutput(now());
    }

    std::vector<std::uint8_t> chipRegisters(int first, int last)
    {
        std::vector<std::uint8_t> v;
        for (int a = first; a <= last; ++a)
            v.push_back(chip().registerValue(a, now()));
        return v;
    }
    std::vector<std::uint8_t> chipEeprom(int first, int last)
    {
        std::vector<std::uint8_t> v;
        for (int a = first; a <= last; ++a)
            v.push_back(chip().eepromValue(a, now()));
        return v;
    }
    std::vector<std::uint8_t> imageBytes(int first, int last)
    {
        std::vector<std::uint8_t> v;
        for (int a = first; a <= last; ++a)
            v.push_back(image.at(a));
        return v;
    }

    sim::SimBench bench{5};
    ProgramProfile profile_;
    sim::SimPortProvider ports_;
    NullStatusSink status_;
    AdapterLink link;
    chip::RamImage image;
    chip::OwiAccess owi;
    RecordingOpsView view;
    RecordingPrompt prompt;
};

} // namespace rx::coefficients::testing
