#pragma once

#include "verification/verificationtable.h"

#include <QChartView>

#include <vector>

class QAreaSeries;
class QLineSeries;
class QValueAxis;

namespace rx::verification::ui {

// The verification chart: the error in % of span against the reference
// pressure in % of the range, rising and falling points as two series, over
// the tolerance band.
class ErrorChart : public QChartView {
    Q_OBJECT
public:
    static inline const QString risingName = QStringLiteral("Series_rising");
    static inline const QString fallingName = QStringLiteral("Series_falling");
    static inline const QString bandName = QStringLiteral("Series_band");

    explicit ErrorChart(QWidget *parent = nullptr);

    void showPoints(const std::vector<Point> &points, double tolerancePercent);

private:
    QLineSeries *rising_;
    QLineSeries *falling_;
    QLineSeries *bandHigh_;
    QLineSeries *bandLow_;
    QAreaSeries *band_;
    QValueAxis *pressureAxis_;
    QValueAxis *errorAxis_;
};

} // namespace rx::verification::ui
