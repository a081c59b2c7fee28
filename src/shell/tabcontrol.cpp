/*
 * A tab strip over page containers. The bar lies across the top, and its height is scaled from a
 * designed strip height. Each change of the current tab moves the selected page to the left edge
 * and shows it, and moves the others out of view and hides them. The bar's caption font follows
 * the control's own point size whenever either font changes.
 */
#include "shell/tabcontrol.h"

#include <QEvent>
#include <QTabBar>

#include <cmath>

namespace rx::shell {

TabControl::TabControl(QWidget *parent) : QWidget(parent), bar_(new QTabBar(this))
{
    // The "qt_" prefix keeps the bar out of ProportionalLayout's controls, so the layout never
    // places or rescales it itself.
    bar_->setObjectName(QStringLiteral("qt_tabbar"));
    bar_->setDrawBase(true);
    bar_->setExpanding(false);
    bar_->setUsesScrollButtons(false);
    bar_->installEventFilter(this);
    connect(bar_, &QTabBar::currentChanged, this, [this](int index) {
        switchPages();
        emit currentChanged(index);
    });
}

int TabControl::addPage(const QString &caption, QWidget *container)
{
    container->setParent(this);
    pages_ << container;
    const int index = bar_->addTab(caption);
    // Places all pages again, including the first one, which the bar has made current.
    switchPages();
    return index;
}

int TabControl::currentIndex() const
{
    return bar_->currentIndex();
}

void TabControl::setCurrentIndex(int index)
{
    bar_->setCurrentIndex(index);
    switchPages(); // also when the index did not change
}

void TabControl::setDesignedStrip(int stripHeight, int designedHeight)
{
    designedStrip_ = stripHeight;
    designedHeight_ = designedHeight;
    // Lays out the bar at once; resizeEvent ignores its argument, so a null one is fine.
    resizeEvent(nullptr);
}

int TabControl::stripHeight() const
{
    if (designedHeight_ <= 0)
        return designedStrip_;
    // Example: a strip of 26 designed for a height of 400, on a control now 600 tall, gives 39.
    return int(std::lround(double(designedStrip_) * height() / designedHeight_));
}

void TabControl::switchPages()
{
    const int selected = currentIndex();
    for (int i = 0; i < pages_.size(); ++i) {
        QWidget *page = pages_[i];
        if (i == selected) {
            if (page->x() != 0)
                page->move(0, page->y());
            page->show();
            page->raise();
        } else {
            page->move(outOfViewLeft, page->y());
            // Hidden too, so keyboard focus never wanders onto a page out of view.
            page->hide();
        }
    }
}

void TabControl::resizeEvent(QResizeEvent *)
{
    bar_->setGeometry(0, 0, width(), stripHeight());
}

void TabControl::matchCaptionFont()
{
    const double size = font().pointSizeF();
    // Pixel-sized fonts have no point size (below 0) and are skipped, and so is an already
    // matching bar, which also stops the bar's own FontChange from looping back here.
    if (size <= 0 || bar_->font().pointSizeF() == size)
        return;
    QFont f = bar_->font();
    f.setPointSizeF(size);
    bar_->setFont(f);
}

void TabControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        matchCaptionFont();
    QWidget::changeEvent(event);
}

bool TabControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == bar_ && event->type() == QEvent::FontChange)
        matchCaptionFont();
    return QWidget::eventFilter(watched, event);
}

} // namespace rx::shell
