/*
 * Draws the verification chart: error in percent of span against the reference in percent of
 * range, with rising and falling points as two marker-line series over a shaded band between plus
 * and minus the tolerance. The constructor builds the chart, both axes and all series once and
 * shows an empty set. showPoints then replaces the data of each series and rescales the error axis
 * so that the band and the largest error both fit.
 */
#include "verification/ui/errorchart.h"

#include <QAreaSeries>
#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace rx::verification::ui {

namespace {

// A line series with visible 8-pixel markers drawn in one colour; its object name and its legend
// caption are set separately.
QLineSeries *pointSeries(const QString &name, const QString &caption, QColor colour)
{
    auto *s = new QLineSeries;
    s->setObjectName(name);
    s->setName(caption);
    s->setPointsVisible(true);
    s->setMarkerSize(8);
    s->setPen(QPen(colour, 2));
    s->setColor(colour);
    return s;
}

// 1, 2, 4 or 5 times a power of ten, at least `v`.
double roundLimit(double v)
{
    // Zero, negative or NaN input gives 1.
    if (!(v > 0))
        return 1.0;
    // power is the largest power of ten not above v. For v = 0.033, power is 0.01 and the first
    // fitting multiple is 4, giving 0.04. The 0.999 factor lets a value a hair above a round
    // number, left there by rounding, map to that number.
    const double power = std::pow(10.0, std::floor(std::log10(v)));
    for (double m : {1.0, 2.0, 4.0, 5.0}) {
        if (m * power >= v * 0.999)
            return m * power;
    }
    // A value between 5 and 10 times power, such as 0.075, goes up to the next power of ten, 0.1.
    return 10.0 * power;
}

} // namespace

// The point series, the area series and the axes go to the chart through addSeries and addAxis,
// and the chart takes ownership of them there.
ErrorChart::ErrorChart(QWidget *parent)
    : QChartView(parent), rising_(pointSeries(risingName, QStringLiteral("上行"), QColor(0, 90, 200))),
      falling_(pointSeries(fallingName, QStringLiteral("下行"), QColor(200, 100, 0))), bandHigh_(new QLineSeries(this)),
      bandLow_(new QLineSeries(this)), band_(new QAreaSeries(bandHigh_, bandLow_)), pressureAxis_(new QValueAxis),
      errorAxis_(new QValueAxis)
{
    // The area series does not own its bounding lines; the view does.
    auto *chart = new QChart;
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    band_->setObjectName(bandName);
    band_->setName(QStringLiteral("允差带"));
    band_->setBrush(QColor(47, 158, 68, 50));
    band_->setPen(QPen(QColor(47, 158, 68), 1, Qt::DashLine));
    chart->addSeries(band_);
    chart->addSeries(rising_);
    chart->addSeries(falling_);

    pressureAxis_->setTitleText(QStringLiteral("参考压力 (%量程)"));
    // A little room either side, so the end points show whole; ticks every 25 %.
    pressureAxis_->setRange(-3, 103);
    pressureAxis_->setTickType(QValueAxis::TicksDynamic);
    pressureAxis_->setTickAnchor(0);
    pressureAxis_->setTickInterval(25);
    pressureAxis_->setLabelFormat(QStringLiteral("%.0f"));
    errorAxis_->setTitleText(QStringLiteral("误差 (%量程)"));
    errorAxis_->setLabelFormat(QStringLiteral("%.3g"));
    errorAxis_->setTickCount(5);
    chart->addAxis(pressureAxis_, Qt::AlignBottom);
    chart->addAxis(errorAxis_, Qt::AlignLeft);
    // Every series, the band included, attaches to both axes; this has to follow addAxis.
    for (QAbstractSeries *s : chart->series()) {
        s->attachAxis(pressureAxis_);
        s->attachAxis(errorAxis_);
    }
    chart->legend()->setAlignment(Qt::AlignTop);
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    // Starts with no points and the default 0.05 % band, so the error axis has a range at once:
    // max(0.075, 0) rounds to 0.1, giving ±0.1.
    showPoints({}, 0.05);
}

void ErrorChart::showPoints(const std::vector<Point> &points, double tolerancePercent)
{
    QList<QPointF> up, down;
    // With tolerance 0.05 and a largest error of 0.12, max(0.075, 0.144) rounds up to 0.2, giving
    // ±0.2.
    double largest = 0.0;
    for (const Point &p : points) {
        (p.direction == Direction::Rising ? up : down) << QPointF(p.fraction * 100.0, p.errorPercent);
        largest = std::max(largest, std::fabs(p.errorPercent));
    }
    rising_->replace(up);
    falling_->replace(down);
    // The band lines run from -3 to 103, the same as the pressure axis range, so the band fills
    // the full width.
    bandHigh_->replace({QPointF(-3, tolerancePercent), QPointF(103, tolerancePercent)});
    bandLow_->replace({QPointF(-3, -tolerancePercent), QPointF(103, -tolerancePercent)});
    // The band and every point in view, with a little room, at a round limit
    // whose halves make plain tick labels.
    errorAxis_->setRange(-roundLimit(std::max(tolerancePercent * 1.5, largest * 1.2)),
                         roundLimit(std::max(tolerancePercent * 1.5, largest * 1.2)));
}

} // namespace rx::verification::ui
