/*
 * Carries out the board test panel's actions through a BoardAccess and a Clock and returns texts
 * or result structs for the panel. The DAC calibration writes two fixed codes, reads the ammeter
 * after each settling pause, fits a line and derives the 4 mA and 20 mA codes. writeCurrent later
 * uses whatever line the caller passes back.
 */
#include "board/boardtestactions.h"

#include "board/boardaccess.h"
#include "board/itemcodec.h"
#include "chip/owiaccess.h"
#include "common/clock.h"
#include "common/programprofile.h"
#include "link/adapterlink.h"
#include "link/commands.h"

#include <cmath>

namespace rx::board {

namespace {

constexpr double lowTargetMilliamps = 4.0;
constexpr double highTargetMilliamps = 20.0;

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Unlike leadingNumber, this requires the whole trimmed text to be a number, so a meter reply
    // like "Err" fails the calibration instead of counting as 0.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

bool BoardTestActions::activate()
{
    return board_.RX_9K_CMD(command::activateRx9k);
}

bool BoardTestActions::release()
{
    return board_.RX_9K_CMD(command::release);
}

BoardTestActions::ReadTestPlan BoardTestActions::readTestPlan() const
{
    const ProgramProfile &p = board_.profile();
    return {p.boardTestPauseMs, p.boardTestReadPasses, p.boardTestReadAddress};
}

QString BoardTestActions::readTestRead()
{
    const ReadTestPlan plan = readTestPlan();
    const QString type = QStringLiteral("U16");
    return board_.profile().hasRx40Procedures ? board_.RX_4x_RD(plan.address, type)
                                              : board_.RX_9K_RD(plan.address, type);
}

void BoardTestActions::runReadTest(const std::function<void()> &letEventsRun,
                                   const std::function<void(const QString &)> &onResult)
{
    const ReadTestPlan plan = readTestPlan();
    // The pause comes once before all passes, not between them.
    clock_.sleepMs(plan.pauseBeforeMs);
    for (int pass = 0; pass < plan.passes; ++pass) {
        if (letEventsRun)
            letEventsRun();
        const QString result = readTestRead();
        if (onResult)
            onResult(result);
    }
}

QString BoardTestActions::countedOnce(const QString &counter)
{
    // An empty or non-numeric counter reads as 0 and gives "1"; "41" gives "42" with no fraction.
    return QString::number(leadingNumber(counter) + 1, 'g', 15);
}

QString BoardTestActions::writeWord42()
{
    if (!board_.profile().hasWriteBit0Button)
        return cmd::Err;
    return board_.RX9K_DAT_WR(42, QStringLiteral("19000"), QStringLiteral("U16"));
}

QString BoardTestActions::writeDacDirect(const QString &codeText)
{
    board_.RX_9K_CMD(command::dacOutputMode);
    // Big-endian whatever the profile; an unencodable code returns Err after command 85 was
    // already sent.
    const EncodedItem word = encodeItem(codeText, ValueType::U16, ByteOrder::BigEndian);
    if (word.status != EncodeStatus::Ok)
        return cmd::Err;
    return board_.writeBytes(BoardAccess::dacWordAddress, word.bytes);
}

QString BoardTestActions::meterText(const QString &reply)
{
    const auto v = number(reply);
    if (!v)
        return reply;
    // Three decimals with -0 shown as 0: 12.34567 gives "12.346", and -0.0001 gives "0.000".
    const double rounded = std::round(*v * 1000.0) / 1000.0;
    return QString::number(rounded == 0.0 ? 0.0 : rounded, 'f', 3);
}

BoardTestActions::DacCalibration BoardTestActions::calibrateDac(const std::function<void(const QString &)> &showReading)
{
    AdapterLink &link = board_.owi().link();
    auto measureAt = [&](int code) {
        board_.RX9K_DAC_WR(QString::number(code));
        clock_.sleepMs(settleMs);
        const QString shown = meterText(link.Comm_Send(cmd::AmpMeter, meterTimeoutMs));
        if (showReading)
            showReading(shown);
        return shown;
    };

    DacCalibration result;
    board_.RX_9K_CMD(command::dacOutputMode);
    result.lowReading = measureAt(twoPointLowCode);
    result.highReading = measureAt(twoPointHighCode);

    const auto low = number(result.lowReading);
    result.highMilliamps = number(result.highReading);
    if (!low || !result.highMilliamps) {
        result.failure = meterFailedText;
        return result;
    }
    const auto line = fitTwoPoint(*low, *result.highMilliamps);
    if (!line) {
        result.failure = noRiseText;
        return result;
    }
    // codeFor cannot be empty here because fitTwoPoint only returns a positive finite slope.
    // Readings of 3.9 and 19.9 mA shift the line down 0.1 mA, so the 4 mA code is 10922 + 0.1 ×
    // 2730.625 ≈ 11195.
    const double lowCode = *line->codeFor(lowTargetMilliamps);
    const double highCode = *line->codeFor(highTargetMilliamps);
    if (!fitsDacWord(lowCode) || !fitsDacWord(highCode)) {
        result.failure = codesOutOfRangeText;
        return result;
    }
    result.line = line;
    result.lowCode = codeText(lowCode);
    result.highCode = codeText(highCode);
    // On every failure above the DAC stays at 54612 from the second measurement; only success
    // moves it to the 20 mA code.
    board_.RX9K_DAC_WR(result.highCode);
    return result;
}

BoardTestActions::CurrentWrite BoardTestActions::writeCurrent(const QString &milliampsText, const BoardDacLine &line)
{
    CurrentWrite result;
    // A non-numeric current text reads as 0 mA, so it writes the 0 mA code when that fits the DAC
    // word.
    const auto code = line.codeFor(leadingNumber(milliampsText));
    if (!code) {
        result.refusal = notCalibratedText;
        return result;
    }
    if (!fitsDacWord(*code)) {
        result.refusal = currentOutOfRangeText;
        return result;
    }
    result.code = codeText(*code);
    result.reply = board_.RX9K_DAC_WR(result.code);
    return result;
}

} // namespace rx::board
