#pragma once

#include "sim/simbench.h"

#include <QStringList>

#include <gtest/gtest.h>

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
    QString read(int address, int count = 1)
    {
        return ask(QStringLiteral("OWIRA=%1N=%2").arg(address).arg(count - 1));
    }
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
    // Current-loop power and command mode, as step 3 leaves a board.
    void powerAndActivate(const char *powerCommand = "AVS_MA1")
    {
        ASSERT_EQ(ask(QString::fromLatin1(powerCommand)), QStringLiteral("OK"));
        ASSERT_EQ(ask(QStringLiteral("SEND_ACT!")), QStringLiteral("OK"));
    }
    void powerCycle()
    {
        ask(QStringLiteral("POWER_OFF!"));
        wait(100);
        powerAndActivate();
    }
};

} // namespace rx::sim::testing
