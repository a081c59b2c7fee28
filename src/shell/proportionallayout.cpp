/*
 * Scales the hand-placed controls of a window's inner area in proportion to the area's size.
 * Save_Layout stores the area's size, and stores each control's designed geometry and point size
 * as text in its "tag" property. Apply_Layout reads those records back. It scales left and width
 * by the horizontal factor, and top, height and font by the vertical one, then installs one shared
 * ScaledFontKeeper on each control whose font it scaled. The keeper answers later font changes by
 * asking the layout for the scaled size and setting it again. Apply_Layout does nothing until
 * Save_Layout has run.
 */
#include "shell/proportionallayout.h"

#include <QEvent>
#include <QLayout>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace rx::shell {

QString LayoutRecord::toText() const
{
    return QStringLiteral("%1 %2 %3 %4 %5").arg(left).arg(top).arg(width).arg(height).arg(fontSize);
}

std::optional<LayoutRecord> LayoutRecord::parse(const QString &text)
{
    // Splits on single spaces only, so a doubled or trailing space gives more than five parts and
    // the record is rejected.
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 5)
        return std::nullopt;
    LayoutRecord r;
    // Every field must convert; one bad number rejects the whole record, e.g. "10 20 30 40 abc"
    // gives nothing.
    bool ok[5];
    r.left = parts[0].toInt(&ok[0]);
    r.top = parts[1].toInt(&ok[1]);
    r.width = parts[2].toInt(&ok[2]);
    r.height = parts[3].toInt(&ok[3]);
    r.fontSize = parts[4].toDouble(&ok[4]);
    for (bool b : ok)
        if (!b)
            return std::nullopt;
    return r;
}

namespace {

// A control needs a non-empty name that does not start with "qt_", must not be a window, and must
// sit in a parent without a Qt layout, so layout-managed widgets are left to their layouts.
bool isControl(const QWidget *w)
{
    const QString name = w->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || w->isWindow())
        return false;
    const QWidget *parent = w->parentWidget();
    return parent && !parent->layout();
}

// Descends only into children that are controls themselves, so a control inside an unnamed or
// layout-managed container is never found.
void collect(QWidget *container, QList<QWidget *> &out)
{
    for (QObject *child : container->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && isControl(w)) {
            out << w;
            collect(w, out);
        }
    }
}

} // namespace

// Style sheets keep a control's own font from before they were applied and
// put it back whenever the control is styled again, which would undo the
// scaling. A font change on a scaled control is answered with its scaled size.
class ScaledFontKeeper : public QObject {
public:
    explicit ScaledFontKeeper(const ProportionalLayout &layout) : layout_(layout) {}

    static void setPointSize(QWidget *control, double size)
    {
        // An unchanged size is skipped, so no needless FontChange is raised.
        QFont f = control->font();
        if (f.pointSizeF() == size)
            return;
        f.setPointSizeF(size);
        control->setFont(f);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // restoring_ keeps the keeper's own setFont from re-entering this branch.
        if (event->type() == QEvent::FontChange && !restoring_ && watched->isWidgetType()) {
            auto *control = static_cast<QWidget *>(watched);
            const double size = layout_.scaledFontSize(control);
            // A size of 0 means the control has no record, so the font the style gave it stays.
            if (size > 0 && control->font().pointSizeF() != size) {
                restoring_ = true;
                setPointSize(control, size);
                restoring_ = false;
            }
        }
        // The event always goes on; the keeper only follows it with a corrected font.
        return false;
    }

private:
    const ProportionalLayout &layout_;
    bool restoring_ = false;
};

ProportionalLayout::ProportionalLayout(QWidget *innerArea)
    : area_(innerArea), keeper_(std::make_unique<ScaledFontKeeper>(*this))
{
}

ProportionalLayout::~ProportionalLayout() = default;

double ProportionalLayout::scaledFontSize(const QWidget *control) const
{
    const auto r = recordOf(control);
    // A designed 9-point font, after an Apply_Layout whose vertical factor was 1.5, gives 13.5.
    return r && r->fontSize > 0 ? r->fontSize * fontScale_ : 0.0;
}

QList<QWidget *> ProportionalLayout::controls(QWidget *area)
{
    QList<QWidget *> out;
    collect(area, out);
    return out;
}

std::optional<LayoutRecord> ProportionalLayout::recordOf(const QWidget *control)
{
    return LayoutRecord::parse(control->property(tagProperty).toString());
}

void ProportionalLayout::Save_Layout()
{
    // This size is what Apply_Layout divides the current size by.
    saved_ = area_->size();
    for (QWidget *w : controls(area_)) {
        const QRect g = w->geometry();
        const double font = w->font().pointSizeF();
        if (font <= 0)
            continue; // pixel-sized fonts have no point size to scale
        // Any earlier record is overwritten, so a second Save_Layout takes the current geometry as
        // the new design.
        w->setProperty(tagProperty, LayoutRecord{g.x(), g.y(), g.width(), g.height(), font}.toText());
    }
}

void ProportionalLayout::Apply_Layout()
{
    // Also returns when a saved side is zero, which would divide by zero.
    if (!isSaved() || saved_.width() <= 0 || saved_.height() <= 0)
        return;
    // Example: saved 800x600, now 1000x900, gives sx 1.25 and sy 1.5.
    const double sx = double(area_->width()) / saved_.width();
    const double sy = double(area_->height()) / saved_.height();
    // Kept for scaledFontSize, which the keeper asks whenever a font change comes later.
    fontScale_ = sy;
    for (QWidget *w : controls(area_)) {
        const auto r = recordOf(w);
        // A control without a readable record, such as one with a pixel-sized font, is not moved
        // at all.
        if (!r)
            continue;
        const double size = r->fontSize * sy;
        if (size > 0) {
            ScaledFontKeeper::setPointSize(w, size);
            w->installEventFilter(keeper_.get());
        }
        // Each value is rounded on its own: a left of 101 with sx 1.25 gives 126.25 and lands at
        // 126.
        w->setGeometry(int(std::lround(r->left * sx)), int(std::lround(r->top * sy)), int(std::lround(r->width * sx)),
                       int(std::lround(r->height * sy)));
    }
}

} // namespace rx::shell
