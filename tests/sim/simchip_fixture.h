#pragma once

#include "sim/simbench.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rx::sim::testing {

// A bench on virtual time, driven through the adapter's relay as the program
// drives it.
class ChipBench : public ::testing::Test {
protected:
    SimBench bench{7};

    SimChip &chip() { return bench.chip(); }
    qint64 now() { return bench.nowMs(); }
    void wait(int ms) { bench.virtualClock()->sleepMs(ms); }

    QString ask(const QString &command) { return bench.answer(command); }
    QString read(int address, int count = 1) { return ask(QStringLiteral("OWIRA=%1N=%2").arg(address).arg(count - 1)); }
    int readByte(int address)
    {
        bool ok = false;
        const int v = read(address).toInt(&ok);
        return ok ? v : -1;
    }
    // The 24-bit signed value at address, through the relay.
    int read24(int address)
    {
        const QStringList parts = read(address, 3).split(QLatin1Char(' '));
        if (parts.size() != 3)
            return 0x7FFFFFFF;
        int v = (parts[0].toInt() << 16) | (parts[1].toInt() << 8) | parts[2].toInt();
        return v >= 0x800000 ? v - 0x1000000 : v;
    }
    QString write(int address, std::vector<int> bytes)
    {
        static const char letters[] = {'D', 'E', 'F', 'G'};
        QString c = QStringLiteral("OWIWA=%1N=%2").arg(address).arg(bytes.size() - 1);
        for (std::size_t k = 0; k < bytes.size(); ++k)
            c += QStringLiteral("%1=%2").arg(QLatin1Char(letters[k])).arg(bytes[k]);
        return ask(c);
    }
    // Channel settings for collection: raw results, corrections off, gain 96
    // (what automatic gain picks for this sensor), 10 Hz.
    void setChannelsForCollection()
    {
        write(0x30, {0});
        write(0xA4, {0xB9});
        write(0xA5, {0x01});
        write(0xA9, {0, 0});
        write(0xC9, {0, 0, 0, 0});
        write(0xCD, {0});
        write(0xB9, {0, 0, 0});
        write(0xBC, {1, 0, 0});
        write(0xD7, {0});
        write(0x30, {3});
    }
    // Current-loop power and command mode, as step 3 leaves a board.
    void powerAndActivate(const char *powerCommand = "AVS_MA1")
    {
        ASSERT_EQ(ask(QString::fromLatin1(powerCommand)), QStringLiteral("OK"));
        ASSERT_EQ(ask(QStringLiteral("SEND_ACT!")), QStringLiteral("OK"));
    }
    // Step 4's three-point DAC calibration against the true output read to
    // three decimals, as the adapter's meter shows it; leaves the chip in
    // direct DAC mode with the words written.
    void calibrateDac(double yLo, double yHi)
    {
        write(0xC5, {0, 0, 0, 0});
        auto measure = [&](int code) {
            write(0x12, {code >> 8, code & 0xFF});
            return std::round(bench.adapter().trueOutput(now()) * 1000.0) / 1000.0;
        };
        const double m1 = measure(10923), m3 = measure(54613);
        const double n1 = 65536.0 / 6.0, n3 = 5.0 * 65536.0 / 6.0;
        const double k = (m3 - m1) / (n3 - n1);
        const double b = m1 - k * n1;
        const double dHi = (yHi - b) / k, dLo = (yLo - b) / k;
        const double g = (dHi - dLo) / 43691.0;
        const int offset = int(std::nearbyint(32767.0 * (10922.0 / 65535.0 - dLo / (65535.0 * g))));
        const int gain = int(std::nearbyint(65535.0 * (g - 1.0)));
        write(0xC5, {(offset >> 8) & 0xFF, offset & 0xFF, (gain >> 8) & 0xFF, gain & 0xFF});
    }
    void powerCycle()
    {
        ask(QStringLiteral("POWER_OFF!"));
        wait(100);
        powerAndActivate();
    }
};

} // namespace rx::sim::testing
