#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace rx::testsupport {

// A left click on the middle of `target`, queued as the window system would
// deliver it: handled when events next run, not at once.
inline void postClick(QWidget *target)
{
    const QPointF centre = QRectF(target->rect()).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(
            target, new QMouseEvent(type, centre, target->mapToGlobal(centre), Qt::LeftButton,
                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
    }
}

} // namespace rx::testsupport
