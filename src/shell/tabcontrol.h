#pragma once

#include <QList>
#include <QWidget>

class QTabBar;

namespace rx::shell {

// The tab control SSTab1: a tab strip over full-page containers. The
// containers are controls of the window (they scale with it); page switching
// moves the ones not selected far out of view to the left and brings the
// selected one back to the left edge.
class TabControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int outOfViewLeft = -20000;

    explicit TabControl(QWidget *parent = nullptr);

    // Adds a page; the container becomes a child of this control.
    int addPage(const QString &caption, QWidget *container);
    QWidget *page(int index) const { return pages_.value(index); }
    int count() const { return static_cast<int>(pages_.size()); }

    int currentIndex() const;
    void setCurrentIndex(int index);
    QTabBar *tabBar() const { return bar_; }

    // Designed height of the strip, scaled with the control's height.
    void setDesignedStrip(int stripHeight, int designedHeight);
    int stripHeight() const;

    // Shows the container of the selected tab (the strip's click, and every resize).
    void switchPages();

signals:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The captions take the control's font size, which the layout scales;
    // a style that gives the strip a font of its own must not undo that.
    void matchCaptionFont();

    QTabBar *bar_;
    QList<QWidget *> pages_;
    int designedStrip_ = 26;
    int designedHeight_ = 0;
};

} // namespace rx::shell
