#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace rx::shell {

// A control's designed place and font: "left top width height fontsize",
// kept as text in the control's "tag" property.
struct LayoutRecord {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    double fontSize = 0.0;

    QString toText() const;
    static std::optional<LayoutRecord> parse(const QString &text);
};

class ScaledFontKeeper;

// Proportional layout of one window: Save_Layout records the designed
// geometry once, Apply_Layout scales every control to the current size of
// the window's inner area (font by the vertical factor only). A scaled font
// stays in force when a style puts a control's own font back (a step button
// re-coloured, a skin attached) until the next Apply_Layout.
class ProportionalLayout {
public:
    static constexpr char tagProperty[] = "tag";

    explicit ProportionalLayout(QWidget *innerArea);
    ~ProportionalLayout();
    ProportionalLayout(const ProportionalLayout &) = delete;
    ProportionalLayout &operator=(const ProportionalLayout &) = delete;

    void Save_Layout();
    void Apply_Layout();

    bool isSaved() const { return saved_.isValid(); }
    QSize savedSize() const { return saved_; }

    // The window's controls: named child widgets placed by hand (not by a Qt
    // layout), found through containers that are controls themselves. Parts of
    // composite widgets (a list's popup, a tab bar's buttons) are not controls.
    static QList<QWidget *> controls(QWidget *area);
    static std::optional<LayoutRecord> recordOf(const QWidget *control);

    // The font size a control is scaled to now; 0 when it has no record.
    double scaledFontSize(const QWidget *control) const;

private:
    QWidget *area_;
    QSize saved_;
    double fontScale_ = 1.0;
    std::unique_ptr<ScaledFontKeeper> keeper_;
};

} // namespace rx::shell
