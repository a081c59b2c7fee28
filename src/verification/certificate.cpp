#include "verification/certificate.h"

#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace rx::verification {

namespace {

QString number(double v, int decimals)
{
    return QString::number(std::fabs(v) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : v, 'f', decimals);
}

// Draws text lines from `top`, returns the y after them.
double drawLines(QPainter &p, double left, double top, double width, const QStringList &lines)
{
    const double line = p.fontMetrics().height() * 1.15;
    for (const QString &text : lines) {
        p.drawText(QRectF(left, top, width, line), Qt::AlignLeft | Qt::AlignVCenter, text);
        top += line;
    }
    return top;
}

void setPoint(QPainter &p, double points, bool bold = false)
{
    QFont f = p.font();
    f.setPointSizeF(points);
    f.setBold(bold);
    p.setFont(f);
}

double drawTable(QPainter &p, double left, double top, double width, const CertificateData &d)
{
    const QStringList headers{QStringLiteral("点"),
                              QStringLiteral("方向"),
                              QStringLiteral("参考 (%量程)"),
                              QStringLiteral("理想值 (%1)").arg(d.unit),
                              QStringLiteral("读数 (%1)").arg(d.unit),
                              QStringLiteral("误差 (%量程)")};
    const double row = p.fontMetrics().height() * 1.4;
    const double column = width / headers.size();
    p.save();
    p.setPen(QPen(Qt::black, 0));
    p.fillRect(QRectF(left, top, width, row), QColor(230, 230, 230));
    for (int c = 0; c < headers.size(); ++c)
        p.drawText(QRectF(left + c * column, top, column, row), Qt::AlignCenter, headers[c]);
    double y = top + row;
    int k = 0;
    for (const Point &pt : d.points) {
        const bool within = std::fabs(pt.errorPercent) <= d.tolerancePercent;
        const QStringList cells{QString::number(++k),
                                pt.direction == Direction::Rising ? QStringLiteral("上行") : QStringLiteral("下行"),
                                number(pt.fraction * 100.0, 1),
                                number(pt.ideal, 4),
                                number(pt.reading, 4),
                                number(pt.errorPercent, 4)};
        for (int c = 0; c < cells.size(); ++c) {
            if (c == cells.size() - 1)
                p.setPen(within ? Qt::black : QColor(190, 0, 0));
            p.drawText(QRectF(left + c * column, y, column, row), Qt::AlignCenter, cells[c]);
            p.setPen(Qt::black);
        }
        p.drawLine(QPointF(left, y), QPointF(left + width, y));
        y += row;
    }
    p.drawRect(QRectF(left, top, width, y - top));
    p.restore();
    return y;
}

// Error against reference with the tolerance band; rising and falling as two series.
void drawChart(QPainter &p, const QRectF &area, const CertificateData &d)
{
    p.save();
    const double limit = std::max(d.tolerancePercent * 1.5, std::fabs(d.summary.largestErrorPercent) * 1.2) + 1e-12;
    const QRectF plot =
        area.adjusted(area.width() * 0.1, area.height() * 0.05, -area.width() * 0.02, -area.height() * 0.15);
    auto at = [&](double fraction, double error) {
        return QPointF(plot.left() + plot.width() * fraction,
                       plot.center().y() - plot.height() / 2 * std::clamp(error / limit, -1.0, 1.0));
    };
    p.fillRect(QRectF(at(0, d.tolerancePercent), at(1, -d.tolerancePercent)), QColor(220, 240, 220));
    p.setPen(QPen(Qt::black, 0));
    p.drawRect(plot);
    p.setPen(QPen(Qt::gray, 0, Qt::DashLine));
    p.drawLine(at(0, 0), at(1, 0));
    p.setPen(Qt::black);
    const double label = p.fontMetrics().height();
    for (double e : {limit, d.tolerancePercent, 0.0, -d.tolerancePercent, -limit}) {
        p.drawText(QRectF(area.left(), at(0, e).y() - label / 2, plot.left() - area.left() - 4, label),
                   Qt::AlignRight | Qt::AlignVCenter, number(e, 3));
    }
    for (int k = 0; k <= 4; ++k) {
        p.drawText(QRectF(at(k / 4.0, -limit).x() - 30, plot.bottom() + 2, 60, label), Qt::AlignCenter,
                   QStringLiteral("%1%").arg(k * 25));
    }
    p.drawText(QRectF(plot.left(), plot.bottom() + label + 2, plot.width(), label), Qt::AlignCenter,
               QStringLiteral("参考压力 (%量程) — 误差 (%量程)；绿色为允差带，蓝色上行，橙色下行"));
    for (Direction dir : {Direction::Rising, Direction::Falling}) {
        const QColor colour = dir == Direction::Rising ? QColor(0, 90, 200) : QColor(200, 100, 0);
        QPainterPath path;
        bool first = true;
        for (const Point &pt : d.points) {
            if (pt.direction != dir)
                continue;
            const QPointF q = at(pt.fraction, pt.errorPercent);
            first ? path.moveTo(q) : path.lineTo(q);
            first = false;
            p.setBrush(colour);
            p.setPen(Qt::NoPen);
            p.drawEllipse(q, label * 0.2, label * 0.2);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, label * 0.08));
        p.drawPath(path);
    }
    p.restore();
}

} // namespace

void paintCertificate(QPainter &p, const QRectF &page, const CertificateData &d)
{
    const double left = page.left();
    const double width = page.width();
    p.setPen(Qt::black);
    setPoint(p, 16, true);
    double y = drawLines(p, left, page.top(), width, {QStringLiteral("校准证书 / Calibration certificate")});
    setPoint(p, 9);
    y = drawLines(p, left, y + 4, width,
                  {QStringLiteral("板卡：%1    芯片ID：%2").arg(d.boardName, d.chipId),
                   QStringLiteral("日期：%1").arg(d.takenAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                   QStringLiteral("程序：%1    调试器：%2").arg(d.program, d.adapterVersion),
                   QStringLiteral("输出：%1    允差：±%2 %量程").arg(d.target, number(d.tolerancePercent, 3))});
    setPoint(p, 11, true);
    y = drawLines(p, left, y + 8, width, {QStringLiteral("校准")});
    setPoint(p, 9);
    y = drawLines(p, left, y, width, d.calibration);
    setPoint(p, 11, true);
    y = drawLines(p, left, y + 8, width, {QStringLiteral("验证")});
    setPoint(p, 9);
    y = drawTable(p, left, y, width, d) + 10;
    const double chartHeight = std::min(page.bottom() - y - 120, width * 0.45);
    if (chartHeight > 60) {
        drawChart(p, QRectF(left, y, width, chartHeight), d);
        y += chartHeight + 10;
    }
    setPoint(p, 12, true);
    p.setPen(d.summary.passed ? QColor(0, 120, 0) : QColor(190, 0, 0));
    QStringList verdict{
        QStringLiteral("结论：%1").arg(d.summary.passed ? QStringLiteral("合格") : QStringLiteral("不合格"))};
    y = drawLines(p, left, y, width, verdict);
    p.setPen(Qt::black);
    setPoint(p, 9);
    QStringList summary{QStringLiteral("最大误差：%1 %量程").arg(number(d.summary.largestErrorPercent, 4))};
    if (d.summary.hysteresisPercent)
        summary << QStringLiteral("回差：%1 %量程").arg(number(*d.summary.hysteresisPercent, 4));
    summary << QStringLiteral("操作员：%1    工位：%2").arg(d.operatorName, d.benchName) << QString()
            << QStringLiteral("签字：____________________    日期：____________");
    drawLines(p, left, y, width, summary);
}

bool writeCertificatePdf(const QString &path, const CertificateData &data)
{
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    QPdfWriter pdf(path);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                  QPageLayout::Millimeter));
    pdf.setResolution(300);
    pdf.setTitle(QStringLiteral("Calibration certificate %1").arg(data.chipId));
    pdf.setCreator(data.program);
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    paintCertificate(painter, QRectF(QPointF(0, 0), QSizeF(pdf.width(), pdf.height())), data);
    return painter.end();
}

} // namespace rx::verification
