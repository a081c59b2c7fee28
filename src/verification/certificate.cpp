/*
 * Paints a one-page calibration certificate onto any painter within a given rectangle, and writes
 * it to an A4 PDF. A Page keeps a running vertical cursor and converts millimetres to the device's
 * units. Each draw function starts at the cursor and leaves it below what it drew, so the call
 * order in paintCertificate() is the order on the page. The height left after the header, identity
 * box and summary is shared between the result table and the chart, keeping a fixed reserve for
 * the conclusion and signatures; the footer is anchored to the page bottom.
 */
#include "verification/certificate.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace rx::verification {

namespace {

// Colours the verdict is read by; nothing else on the page uses them.
const QColor passColour(0, 120, 0);
const QColor failColour(190, 0, 0);
// The remaining colours draw rules, shaded label cells, the chart's tolerance band and its rising
// and falling series.
const QColor ruleColour(60, 60, 60);
const QColor shadeColour(236, 236, 236);
const QColor bandColour(220, 240, 220);
const QColor risingColour(0, 90, 200);
const QColor fallingColour(200, 100, 0);

// Values that would round to zero print as a plain zero, never a signed one. With 4 decimals the
// threshold is 0.00005, so -0.00004 prints "0.0000" rather than "-0.0000".
QString number(double v, int decimals)
{
    return QString::number(std::fabs(v) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : v, 'f', decimals);
}

// The certificate's number: the chip and the moment of the verification.
QString certificateNumber(const CertificateData &d)
{
    // An empty chip ID becomes NOID so the number keeps both parts; the time is written as
    // year-month-day, a hyphen, then hour-minute-second.
    return QStringLiteral("%1-%2").arg(d.chipId.isEmpty() ? QStringLiteral("NOID") : d.chipId,
                                       d.takenAt.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

// Lays the page out top to bottom in device units; sizes are given in mm
// and points, so the image and the PDF look the same.
class Page {
public:
    Page(QPainter &p, const QRectF &area) : p_(p), area_(area), y_(area.top())
    {
        const QPaintDevice *device = p.device();
        // Units per millimetre come from the device's logical resolution, or 96 dpi without a
        // device. At the PDF's 300 dpi, one millimetre is 300 / 25.4 ≈ 11.8 units.
        mm_ = (device ? device->logicalDpiX() : 96) / 25.4;
    }

    double mm(double v) const { return v * mm_; }
    double left() const { return area_.left(); }
    double right() const { return area_.right(); }
    double width() const { return area_.width(); }
    double bottom() const { return area_.bottom(); }
    double y() const { return y_; }
    void skip(double millimetres) { y_ += mm(millimetres); }
    void moveTo(double y) { y_ = y; }

    void font(double points, bool bold = false)
    {
        QFont f = p_.font();
        f.setPointSizeF(points);
        f.setBold(bold);
        // Resets the letter spacing as well, because drawHeader() widens it to 130% for the
        // English title and every later font would otherwise inherit that.
        f.setLetterSpacing(QFont::PercentageSpacing, 100);
        p_.setFont(f);
    }
    // Measured on the painter's device so the height is in device units, then given 20% extra
    // leading.
    double lineHeight() const { return QFontMetricsF(p_.font(), p_.device()).height() * 1.2; }

    // Text wrapped to the page width, from the current line on.
    void paragraph(const QString &text, double indent = 0)
    {
        const QRectF box(left() + indent, y_, width() - indent, bottom() - y_);
        // Measures the wrapped text in a box reaching down to the page bottom, so the cursor moves
        // by the lines actually used plus a small gap.
        const QRectF used = p_.boundingRect(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        p_.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        y_ += used.height() + lineHeight() * 0.15;
    }

    void heading(const QString &text)
    {
        skip(3);
        font(10.5, true);
        p_.setPen(Qt::black);
        p_.drawText(QRectF(left(), y_, width(), lineHeight()), Qt::AlignLeft | Qt::AlignVCenter, text);
        y_ += lineHeight();
        p_.setPen(QPen(ruleColour, mm(0.2)));
        p_.drawLine(QPointF(left(), y_), QPointF(right(), y_));
        skip(1.2);
        // Leaves the 8.5 pt body font and a black pen in place; the sections after a heading draw
        // with them without setting them again.
        font(8.5);
        p_.setPen(Qt::black);
    }

    QPainter &painter() { return p_; }

private:
    QPainter &p_;
    QRectF area_;
    double y_;
    double mm_ = 1;
};

void drawHeader(Page &page, const CertificateData &d)
{
    QPainter &p = page.painter();
    page.font(8.5);
    p.setPen(Qt::black);
    const double line = page.lineHeight();
    const QString issuer = d.benchName.isEmpty() ? QStringLiteral("RX-500 系列电路板校准")
                                                 : QStringLiteral("RX-500 系列电路板校准  ·  %1").arg(d.benchName);
    p.drawText(QRectF(page.left(), page.y(), page.width(), line), Qt::AlignLeft | Qt::AlignVCenter, issuer);
    p.drawText(QRectF(page.left(), page.y(), page.width(), line), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("证书编号：%1").arg(certificateNumber(d)));
    // skip() takes millimetres, so the line height is converted back first: a 50-unit line at 11.8
    // units per mm is about 4.2 mm, plus a 3 mm gap.
    page.skip(line / page.mm(1) + 3);
    page.font(22, true);
    const double title = page.lineHeight();
    p.drawText(QRectF(page.left(), page.y(), page.width(), title), Qt::AlignCenter, QStringLiteral("校 准 证 书"));
    page.moveTo(page.y() + title);
    page.font(10);
    // The wider spacing stays on the painter until the next Page::font() call.
    QFont spaced = p.font();
    spaced.setLetterSpacing(QFont::PercentageSpacing, 130);
    p.setFont(spaced);
    p.drawText(QRectF(page.left(), page.y(), page.width(), page.lineHeight()), Qt::AlignCenter,
               QStringLiteral("CALIBRATION CERTIFICATE"));
    page.moveTo(page.y() + page.lineHeight());
    page.skip(2);
    // A thick rule and, 0.8 mm below it, a thin one close the header.
    p.setPen(QPen(Qt::black, page.mm(0.6)));
    p.drawLine(QPointF(page.left(), page.y()), QPointF(page.right(), page.y()));
    page.skip(0.8);
    p.setPen(QPen(Qt::black, page.mm(0.2)));
    p.drawLine(QPointF(page.left(), page.y()), QPointF(page.right(), page.y()));
    page.skip(1);
}

// Label and value pairs, two to a row, in a ruled box.
void drawIdentity(Page &page, const CertificateData &d)
{
    QPainter &p = page.painter();
    const QList<std::pair<QString, QString>> fields{
        {QStringLiteral("被校对象"), QStringLiteral("%1 变送器电路板").arg(d.boardName)},
        {QStringLiteral("芯片ID"), d.chipId},
        {QStringLiteral("输出与量程"), d.target},
        {QStringLiteral("允差"), QStringLiteral("±%1 %量程").arg(number(d.tolerancePercent, 3))},
        {QStringLiteral("校验日期"), d.takenAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        {QStringLiteral("校验点数"), QString::number(d.points.size())},
        {QStringLiteral("校准软件"), d.program},
        {QStringLiteral("调试器"), d.adapterVersion.isEmpty() ? QStringLiteral("—") : d.adapterVersion},
    };
    const double row = page.lineHeight() * 1.25;
    const double labelWidth = page.width() * 0.14;
    const double half = page.width() / 2;
    const double top = page.y();
    // Fields go two to a row, rounding up: eight fields make four rows, and an odd last field
    // leaves its right half empty.
    const int rows = static_cast<int>((fields.size() + 1) / 2);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 2; ++c) {
            const int k = r * 2 + c;
            if (k >= fields.size())
                break;
            const double x = page.left() + c * half;
            const QRectF labelBox(x, top + r * row, labelWidth, row);
            p.fillRect(labelBox, shadeColour);
            p.setPen(Qt::black);
            p.drawText(labelBox.adjusted(page.mm(1.5), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, fields[k].first);
            p.drawText(QRectF(x + labelWidth + page.mm(2), top + r * row, half - labelWidth - page.mm(3), row),
                       Qt::AlignLeft | Qt::AlignVCenter, fields[k].second);
        }
    }
    // The box outline and grid are drawn after the text and shading so that the rules lie on top.
    const double bottom = top + rows * row;
    p.setPen(QPen(ruleColour, page.mm(0.2)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(page.left(), top, page.width(), bottom - top));
    for (int r = 1; r < rows; ++r)
        p.drawLine(QPointF(page.left(), top + r * row), QPointF(page.right(), top + r * row));
    // Vertical lines go at the first label's edge, at the middle and at the second label's edge.
    for (double x : {page.left() + labelWidth, page.left() + half, page.left() + half + labelWidth})
        p.drawLine(QPointF(x, top), QPointF(x, bottom));
    page.moveTo(bottom);
}

void drawCalibration(Page &page, const CertificateData &d)
{
    page.heading(QStringLiteral("一、校准摘要"));
    if (d.calibration.isEmpty()) {
        page.paragraph(QStringLiteral("无校准摘要。"));
        return;
    }
    for (const QString &line : d.calibration) {
        // An indented line continues the one above it.
        const bool continued = line.startsWith(QLatin1Char(' '));
        // The leading spaces are dropped and the line is indented by 6 mm instead.
        page.paragraph(line.trimmed(), continued ? page.mm(6) : 0);
    }
}

// The verification table; rows shrink a little when many points must fit.
void drawTable(Page &page, const CertificateData &d, double maxHeight)
{
    QPainter &p = page.painter();
    const QStringList headers{QStringLiteral("序号"),
                              QStringLiteral("方向"),
                              QStringLiteral("参考压力 (%量程)"),
                              QStringLiteral("理想输出 (%1)").arg(d.unit),
                              QStringLiteral("实测输出 (%1)").arg(d.unit),
                              QStringLiteral("误差 (%量程)"),
                              QStringLiteral("判定")};
    // Column shares of the page width; together they add up to 1.
    const double widths[] = {0.08, 0.09, 0.18, 0.17, 0.17, 0.17, 0.14};
    const double natural = page.lineHeight() * 1.3;
    const int rows = static_cast<int>(d.points.size()) + 1;
    // Each row gets its share of maxHeight, but no less than 1.02 and no more than 1.3 line
    // heights. With maxHeight 1000 units, 21 rows and a 40-unit line, 1000 / 21 ≈ 47.6 lies
    // between 40.8 and 52 and is used.
    const double row = std::clamp(maxHeight / rows, page.lineHeight() * 1.02, natural);
    const double top = page.y();
    auto columnLeft = [&](int c) {
        double x = page.left();
        for (int k = 0; k < c; ++k)
            x += widths[k] * page.width();
        return x;
    };
    p.fillRect(QRectF(page.left(), top, page.width(), row), shadeColour);
    p.setPen(Qt::black);
    QFont bold = p.font();
    bold.setBold(true);
    // Kept so the body rows go back to the regular weight after the bold header.
    const QFont plain = p.font();
    p.setFont(bold);
    for (int c = 0; c < headers.size(); ++c)
        p.drawText(QRectF(columnLeft(c), top, widths[c] * page.width(), row), Qt::AlignCenter, headers[c]);
    p.setFont(plain);
    double y = top + row;
    int k = 0;
    for (const Point &pt : d.points) {
        // An error exactly at the tolerance counts as within, which matches the count in
        // drawConclusion().
        const bool within = std::fabs(pt.errorPercent) <= d.tolerancePercent;
        // Tested before k is incremented, so the second, fourth and other even rows are shaded.
        if (k % 2 == 1)
            p.fillRect(QRectF(page.left(), y, page.width(), row), QColor(248, 248, 248));
        const QStringList cells{QString::number(++k),
                                pt.direction == Direction::Rising ? QStringLiteral("上行") : QStringLiteral("下行"),
                                number(pt.fraction * 100.0, 2),
                                number(pt.ideal, 4),
                                number(pt.reading, 4),
                                number(pt.errorPercent, 4),
                                within ? QStringLiteral("合格") : QStringLiteral("超差")};
        for (int c = 0; c < cells.size(); ++c) {
            // Only the error and verdict columns turn red for a point outside tolerance.
            p.setPen(c >= cells.size() - 2 && !within ? failColour : QColor(Qt::black));
            p.drawText(QRectF(columnLeft(c), y, widths[c] * page.width(), row), Qt::AlignCenter, cells[c]);
        }
        y += row;
    }
    p.setPen(QPen(ruleColour, page.mm(0.2)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(page.left(), top, page.width(), y - top));
    // The only inner horizontal rule is the one under the header row.
    p.drawLine(QPointF(page.left(), top + row), QPointF(page.right(), top + row));
    for (int c = 1; c < headers.size(); ++c)
        p.drawLine(QPointF(columnLeft(c), top), QPointF(columnLeft(c), y));
    page.moveTo(y);
}

// A round limit for the error axis: 1, 2, 4 or 5 times a power of ten, so
// that its halves make plain tick labels.
double roundLimit(double v)
{
    // v must be above 0 for the logarithm, which the caller ensures by adding 1e-12. With v = 0.3
    // the power is 0.1 and the first multiple reaching it is 4, giving 0.4. The 0.999 factor lets
    // a value that is already round, but carries a rounding error just above it, keep its own
    // limit.
    const double power = std::pow(10.0, std::floor(std::log10(v)));
    for (double m : {1.0, 2.0, 4.0, 5.0, 10.0}) {
        if (m * power >= v * 0.999)
            return m * power;
    }
    return 10.0 * power;
}

// Error against reference with the tolerance band; rising and falling as two series.
void drawChart(Page &page, const QRectF &area, const CertificateData &d)
{
    QPainter &p = page.painter();
    p.save();
    page.font(8);
    const double label = page.lineHeight();
    // The axis shows at least 1.5 times the tolerance and 1.2 times the largest error. Tolerance
    // 0.2 and largest error 0.1 give max(0.3, 0.12) = 0.3, which is rounded up to 0.4.
    const double limit =
        roundLimit(std::max(d.tolerancePercent * 1.5, std::fabs(d.summary.largestErrorPercent) * 1.2) + 1e-12);
    // Margins inside the area: 20 mm at the left for tick labels and the axis title, room above
    // for the legend, and room below for tick labels and the axis caption.
    const QRectF plot = area.adjusted(page.mm(20), label * 1.6, -page.mm(4), -label * 2.4);
    // Maps percent of span to x across the plot and error to y, with positive errors upward.
    // Errors beyond the limit are clamped, so their points sit on the frame.
    auto at = [&](double percent, double error) {
        return QPointF(plot.left() + plot.width() * percent / 100.0,
                       plot.center().y() - plot.height() / 2 * std::clamp(error / limit, -1.0, 1.0));
    };
    // Legend above the plot.
    double x = plot.left();
    // Each entry draws its swatch at x and its text after it, then moves x past both for the next
    // entry.
    auto legend = [&](const QString &text, auto &&swatch) {
        swatch(QRectF(x, area.top() + label * 0.25, page.mm(5), label * 0.8));
        x += page.mm(6.5);
        const double w = QFontMetricsF(p.font(), p.device()).horizontalAdvance(text);
        p.setPen(Qt::black);
        p.drawText(QRectF(x, area.top(), w + 2, label * 1.3), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += w + page.mm(6);
    };
    legend(QStringLiteral("允差带 ±%1 %量程").arg(number(d.tolerancePercent, 3)),
           [&](const QRectF &r) { p.fillRect(r, bandColour); });
    for (Direction dir : {Direction::Rising, Direction::Falling}) {
        const QColor colour = dir == Direction::Rising ? risingColour : fallingColour;
        legend(dir == Direction::Rising ? QStringLiteral("上行") : QStringLiteral("下行"), [&](const QRectF &r) {
            p.setPen(QPen(colour, page.mm(0.4)));
            p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
            p.setBrush(colour);
            p.setPen(Qt::NoPen);
            p.drawEllipse(r.center(), page.mm(0.8), page.mm(0.8));
            p.setBrush(Qt::NoBrush);
        });
    }

    // The band spans the plot's full width. Since the limit is at least 1.5 times the tolerance,
    // the band never reaches the frame.
    p.fillRect(QRectF(at(0, d.tolerancePercent), at(100, -d.tolerancePercent)), bandColour);
    p.setPen(QPen(QColor(200, 200, 200), page.mm(0.1)));
    for (int k = 1; k < 4; ++k)
        p.drawLine(at(k * 25, limit), at(k * 25, -limit));
    for (double e : {limit / 2, -limit / 2})
        p.drawLine(at(0, e), at(100, e));
    p.setPen(QPen(Qt::gray, page.mm(0.15), Qt::DashLine));
    p.drawLine(at(0, 0), at(100, 0));
    p.setPen(QPen(Qt::black, page.mm(0.2)));
    p.drawRect(plot);
    // Tick labels at five levels, right-aligned in the left margin.
    for (double e : {limit, limit / 2, 0.0, -limit / 2, -limit}) {
        p.drawText(QRectF(area.left(), at(0, e).y() - label / 2, plot.left() - area.left() - page.mm(1.5), label),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(e, 'g', 3));
    }
    for (int k = 0; k <= 4; ++k) {
        p.drawText(QRectF(at(k * 25, -limit).x() - page.mm(10), plot.bottom() + page.mm(0.8), page.mm(20), label),
                   Qt::AlignCenter, QString::number(k * 25));
    }
    p.drawText(QRectF(plot.left(), plot.bottom() + label * 1.15, plot.width(), label), Qt::AlignCenter,
               QStringLiteral("参考压力 (%量程)"));
    p.save();
    // Rotating about a point in the margin draws the axis title reading upward, centred on the
    // plot's height.
    p.translate(area.left() + label * 0.6, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-plot.height() / 2, -label / 2, plot.height(), label), Qt::AlignCenter,
               QStringLiteral("误差 (%量程)"));
    p.restore();

    for (Direction dir : {Direction::Rising, Direction::Falling}) {
        const QColor colour = dir == Direction::Rising ? risingColour : fallingColour;
        QPainterPath path;
        bool first = true;
        // Points of one direction are joined in the order they appear in the data, not sorted by
        // reference; the markers are drawn over the line afterward.
        for (const Point &pt : d.points) {
            if (pt.direction != dir)
                continue;
            const QPointF q = at(pt.fraction * 100.0, pt.errorPercent);
            first ? path.moveTo(q) : path.lineTo(q);
            first = false;
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, page.mm(0.4)));
        p.drawPath(path);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        for (const Point &pt : d.points) {
            if (pt.direction == dir)
                p.drawEllipse(at(pt.fraction * 100.0, pt.errorPercent), page.mm(0.9), page.mm(0.9));
        }
    }
    // Undoes the font, pens and brushes set since save(), including the 8 pt font.
    p.restore();
}

void drawConclusion(Page &page, const CertificateData &d)
{
    QPainter &p = page.painter();
    const double top = page.y();
    const double height = page.mm(20);
    const QRectF stamp(page.left(), top, page.mm(42), height);
    // The stamp follows summary.passed as given; the count below is recomputed from the points
    // with the same rule as the table.
    p.fillRect(stamp, d.summary.passed ? passColour : failColour);
    page.font(20, true);
    p.setPen(Qt::white);
    p.drawText(stamp, Qt::AlignCenter, d.summary.passed ? QStringLiteral("合 格") : QStringLiteral("不合格"));

    int outside = 0;
    for (const Point &pt : d.points) {
        if (std::fabs(pt.errorPercent) > d.tolerancePercent)
            ++outside;
    }
    QStringList lines{QStringLiteral("最大误差 %1 %量程，允差 ±%2 %量程")
                          .arg(number(d.summary.largestErrorPercent, 4), number(d.tolerancePercent, 3))};
    if (d.summary.hysteresisPercent)
        lines << QStringLiteral("回差 %1 %量程").arg(number(*d.summary.hysteresisPercent, 4));
    lines << (outside == 0 ? QStringLiteral("全部 %1 个校验点的误差在允差之内。").arg(d.points.size())
                           : QStringLiteral("%1 个校验点中有 %2 个超出允差。").arg(d.points.size()).arg(outside));
    page.font(9.5);
    p.setPen(Qt::black);
    const double line = page.lineHeight();
    // Centres the two or three text lines vertically beside the 20 mm stamp.
    double y = top + (height - line * lines.size()) / 2;
    for (const QString &text : lines) {
        p.drawText(QRectF(stamp.right() + page.mm(5), y, page.width() - stamp.width(), line),
                   Qt::AlignLeft | Qt::AlignVCenter, text);
        y += line;
    }
    page.moveTo(top + height);
}

void drawSignatures(Page &page, const CertificateData &d)
{
    QPainter &p = page.painter();
    page.font(9);
    p.setPen(Qt::black);
    const double line = page.lineHeight();
    const double column = page.width() / 3;
    const QStringList roles{QStringLiteral("校验员"), QStringLiteral("核验员"), QStringLiteral("批准人")};
    // y is the baseline of the role labels, 1.6 lines below the cursor.
    const double y = page.y() + line * 1.6;
    for (int c = 0; c < roles.size(); ++c) {
        const double x = page.left() + c * column;
        p.drawText(QRectF(x, y - line, column, line), Qt::AlignLeft | Qt::AlignBottom, roles[c] + QStringLiteral("："));
        // Only the first role gets the operator's name; the other two get only their signature
        // line.
        if (c == 0 && !d.operatorName.isEmpty()) {
            p.drawText(QRectF(x + page.mm(14), y - line, column - page.mm(18), line), Qt::AlignLeft | Qt::AlignBottom,
                       d.operatorName);
        }
        p.setPen(QPen(Qt::black, page.mm(0.15)));
        p.drawLine(QPointF(x + page.mm(13), y + page.mm(0.5)), QPointF(x + column - page.mm(6), y + page.mm(0.5)));
        p.drawText(QRectF(x, y + page.mm(1.5), column, line), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("日期："));
        p.drawLine(QPointF(x + page.mm(13), y + page.mm(1.5) + line),
                   QPointF(x + column - page.mm(6), y + page.mm(1.5) + line));
    }
    page.moveTo(y + page.mm(1.5) + line * 1.3);
}

void drawFooter(Page &page, const CertificateData &d)
{
    QPainter &p = page.painter();
    page.font(7.5);
    const double line = page.lineHeight();
    // Placed from the page bottom rather than from the cursor, so the footer stays at the foot
    // however far the content reached.
    const double y = page.bottom() - 2 * line;
    p.setPen(QPen(ruleColour, page.mm(0.2)));
    p.drawLine(QPointF(page.left(), y - page.mm(1)), QPointF(page.right(), y - page.mm(1)));
    p.setPen(QColor(70, 70, 70));
    p.drawText(
        QRectF(page.left(), y, page.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("本证书由 %1 按校验记录生成，校验记录保存于记录数据库（芯片ID %2）。").arg(d.program, d.chipId));
    p.drawText(QRectF(page.left(), y + line, page.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("校验结果仅对被校对象在校验时的状态有效。未经许可，不得部分复制本证书。"));
    // Shares the second footer row with the notice, aligned to the right edge.
    p.drawText(QRectF(page.left(), y + line, page.width(), line), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("证书编号 %1   第 1 页 共 1 页").arg(certificateNumber(d)));
}

} // namespace

void paintCertificate(QPainter &p, const QRectF &area, const CertificateData &d)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    Page page(p, area);
    drawHeader(page, d);
    // drawHeader() leaves a 10 pt font with wide spacing, but the identity box needs the body
    // font.
    page.font(8.5);
    drawIdentity(page, d);
    drawCalibration(page, d);

    // What the table, the chart, the conclusion, the signatures and the
    // footer leave: the chart takes it, up to a fair share of the page.
    page.heading(QStringLiteral("二、校验结果"));
    // 62 mm is kept back: 20 for the conclusion stamp, 6 for headings and gaps, 22 for the
    // signatures and 14 for the footer.
    const double tail = page.mm(20 + 6 + 22 + 14); // conclusion, headings, signatures, footer
    const double chartMin = page.mm(45);
    const double room = page.bottom() - page.y() - tail;
    // The table may use the room less the chart's 45 mm minimum, but at least two lines; with 150
    // mm of room it gets up to 105 mm.
    drawTable(page, d, std::max(room - chartMin, page.lineHeight() * 2));
    page.skip(2);
    // The chart then takes what the table left, kept between 27 mm and 80 mm.
    const double chartHeight = std::clamp(page.bottom() - page.y() - tail, chartMin * 0.6, page.mm(80));
    drawChart(page, QRectF(page.left(), page.y(), page.width(), chartHeight), d);
    page.moveTo(page.y() + chartHeight);

    page.heading(QStringLiteral("三、结论"));
    drawConclusion(page, d);
    page.skip(4);
    drawSignatures(page, d);
    drawFooter(page, d);
    p.restore();
}

bool writeCertificatePdf(const QString &path, const CertificateData &data)
{
    // Opening for writing creates or empties the file, so a path that cannot be written is
    // reported before any painting starts.
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    QPdfWriter pdf(path);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 15, 18, 15),
                                  QPageLayout::Millimeter));
    // Device units are at 300 dpi, and Page's millimetres scale with this.
    pdf.setResolution(300);
    pdf.setTitle(QStringLiteral("校准证书 %1").arg(certificateNumber(data)));
    pdf.setCreator(data.program);
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    // The area starts at the device origin and takes the PDF device's width and height.
    paintCertificate(painter, QRectF(QPointF(0, 0), QSizeF(pdf.width(), pdf.height())), data);
    // end() reports whether the PDF was finished.
    return painter.end();
}

} // namespace rx::verification
