/*
 * Turns the session's last coefficient computation and its DAC calibration into the certificate's
 * calibration lines. Each part is added only when its data is there; otherwise one line says it
 * did not happen. A line starting with spaces continues the one before it, and the certificate
 * indents such lines instead of starting a new item.
 */
#include "verification/calibrationsummary.h"

#include "coefficients/operations/computeandwrite.h"
#include "workflow/daccalibration.h"

namespace rx::verification {

namespace {

QString fixed(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

QString joined(const QStringList &values)
{
    return values.join(QStringLiteral(" / "));
}

void addPointTable(QStringList &lines, const coefficients::PointTable &t, const QString &unit)
{
    QStringList targets;
    for (int k = 0; k < t.N; ++k)
        targets << fixed(t.target[k], 3);
    // Chained arg() calls fill the lowest remaining marker: N and T take %1 and %2, then the
    // two-argument call fills %3 and %4 in one pass.
    lines << QStringLiteral("校准点：%1个压力点 × %2个温度点，目标输出 %3 %4")
                 .arg(t.N)
                 .arg(t.T)
                 .arg(joined(targets), unit);
    for (int r = 0; r < t.T; ++r) {
        QStringList readings;
        for (int k = 0; k < t.N; ++k)
            readings << fixed(t.adc[r][k], 0);
        lines << QStringLiteral("    温度 %1 ℃：压力采集值 %2").arg(fixed(t.temp[r], 1), joined(readings));
    }
}

void addCoefficients(QStringList &lines, const coefficients::ComputeAndWrite &c)
{
    if (const auto &shift = c.gainShift()) {
        lines << QStringLiteral("增益移位 n = %1，细增益 S = %2，数字偏移 OFF = %3")
                     .arg(shift->n)
                     .arg(fixed(shift->S, 6), fixed(shift->OFF, 0));
    }
    // This is dereferenced without a check because calibrationSummary() calls it only when
    // accepted() is set.
    const auto &accepted = *c.accepted();
    const coefficients::CompensationCoefficients &k = accepted.coefficients;
    lines << QStringLiteral("写入系数：offset %1，CT1 %2，CT2 %3，gain %4")
                 .arg(fixed(k.offset, 6), fixed(k.CT1, 6), fixed(k.CT2, 6), fixed(k.gain, 6));
    lines << QStringLiteral("    STC1 %1，STC2 %2，KS %3，K3 %4；输出偏移 OS = %5/128，拟合最大残差 %6")
                 .arg(fixed(k.STC1, 6), fixed(k.STC2, 6), fixed(k.KS, 6), fixed(k.K3, 6))
                 .arg(accepted.outputOffsetByte)
                 .arg(accepted.largestResidual, 0, 'g', 3);
}

void addDac(QStringList &lines, const workflow::DacCalibration &dac, const QString &unit)
{
    // A missing reading shows as a dash; the middle one may be absent even when the low and high
    // readings are present.
    const auto reading = [](const std::optional<double> &v) { return v ? fixed(*v, 3) : QStringLiteral("—"); };
    lines << QStringLiteral("DAC校准读数：低 %1 %4，中 %2 %4，高 %3 %4")
                 .arg(reading(dac.lowReading()), reading(dac.middleReading()), reading(dac.highReading()), unit);
    const workflow::DacFit &fit = dac.fit();
    // The first call fills %1 to %3, including both %2 markers with the unit; the offset and gain
    // words then take %4 and %5.
    lines << QStringLiteral("    拟合：斜率 %1 %2/码，截距 %3 %2；偏移字 %4，增益字 %5")
                 .arg(QString::number(fit.slope, 'g', 6), unit, fixed(fit.intercept, 4))
                 .arg(fit.offsetWord)
                 .arg(fit.gainWord);
}

} // namespace

QStringList calibrationSummary(const coefficients::ComputeAndWrite *computation, const workflow::DacCalibration *dac,
                               const QString &unit)
{
    QStringList lines;
    // A computation without its point table is also reported as not computed.
    if (computation && computation->accepted() && computation->table()) {
        addPointTable(lines, *computation->table(), unit);
        addCoefficients(lines, *computation);
    } else {
        lines << QStringLiteral("本次未计算写入系数（按板卡现有系数校验）");
    }
    // A calibration that stopped before its readings has nothing to show.
    if (dac && dac->highReading() && dac->lowReading())
        addDac(lines, *dac, unit);
    else
        lines << QStringLiteral("本次未进行DAC校准");
    return lines;
}

} // namespace rx::verification
