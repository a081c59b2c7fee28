#pragma once

#include "common/clock.h"
#include "sim/simadapter.h"
#include "sim/simsensor.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <vector>

namespace rx::sim::test {

// The adapter with one board on its socket, driven by the wire texts the
// program sends (the adapter's parameter-letter form), on virtual time.
template <class Board> struct BoardBench {
    VirtualClock clock;
    SimAdapter adapter{3};
    SimSensor sensor{7};
    Board board{sensor, 11};

    BoardBench()
    {
        adapter.attachBoard(&board);
        board.setNoiseCounts(0.0);
    }

    qint64 now() const { return clock.nowMs(); }
    QString send(const QString &command)
    {
        clock.sleepMs(20);
        return adapter.answer(command, clock.nowMs());
    }
    // A meter read as the program reads it: after its settling pause, to the
    // three decimals it shows.
    double meterAfter(const QString &meter, qint64 pauseMs)
    {
        clock.sleepMs(pauseMs);
        return QString::number(send(meter).toDouble(), 'f', 3).toDouble();
    }
    double ammeterAfter(qint64 pauseMs) { return meterAfter(QStringLiteral("A_ADP"), pauseMs); }
    // A bridge that gives the same output whatever the pressure and temperature.
    void fixMillivolts(double millivolts)
    {
        BridgeShape flat{};
        flat = {0, 0, 0, 0, 0, 0, millivolts, 0, 0};
        sensor.setShape(flat);
    }
};

// "OWIWA=..N=..D=..E=.." for bytes at address.
inline QString writeWire(int address, const std::vector<int> &bytes)
{
    static const char letters[] = {'D', 'E', 'F', 'G'};
    QString text = QStringLiteral("OWIWA=%1N=%2").arg(address).arg(bytes.size() - 1);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        text += QStringLiteral("%1=%2").arg(QLatin1Char(letters[k])).arg(bytes[k]);
    return text;
}

inline QString readWire(int address, int count)
{
    return QStringLiteral("OWIRA=%1N=%2").arg(address).arg(count - 1);
}

inline QString command(int code)
{
    return writeWire(0xFF, {code});
}

inline const QString rx40Activation = QStringLiteral("OWIWA=255N=3D=170E=187F=17G=1");
inline const QString rx9kActivation = QStringLiteral("OWIWA=255N=0D=170");

// Four bytes of a float, least significant first.
inline std::vector<int> floatBytesLittle(float value)
{
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return {int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF), int(bits >> 24)};
}

inline std::vector<int> floatBytesBig(float value)
{
    auto b = floatBytesLittle(value);
    return {b[3], b[2], b[1], b[0]};
}

inline std::vector<int> u16Little(int value)
{
    return {value & 0xFF, (value >> 8) & 0xFF};
}

inline std::vector<int> u16Big(int value)
{
    return {(value >> 8) & 0xFF, value & 0xFF};
}

} // namespace rx::sim::test
