#pragma once

#include "view/controlnames.h"
#include "view/operatorview.h"

#include <QHash>
#include <QSet>

#include <functional>

namespace rx {

// The window's controls as plain data, for running operations without a
// window (the command line, tests). Lists hold the entries they were given;
// check boxes and option buttons read 0 until set; controls start enabled.
// Names are checked against the control catalogue like the window checks
// them against its controls.
class MemoryOperatorView : public OperatorView {
public:
    // The controls of the main window unless another window's are given.
    explicit MemoryOperatorView(const control::Catalogue &names = control::mainWindowCatalogue()) : names_(&names) {}

    QString text(const QString &control) const override;
    void setText(const QString &control, const QString &text) override;
    int value(const QString &control) const override;
    void setValue(const QString &control, int value) override;
    int entryCount(const QString &list) const override;
    void setEntries(const QString &list, const QStringList &entries) override;
    QString toolTip(const QString &control) const override;
    void setToolTip(const QString &control, const QString &tip) override;
    ButtonFace buttonFace(const QString &button) const override;
    void setButtonFace(const QString &button, ButtonFace face) override;
    void setControlEnabled(const QString &control, bool enabled) override;
    bool isControlEnabled(const QString &control) const override { return isEnabled(control); }
    void setTimerRunning(const QString &timer, bool running) override;
    bool isTimerRunning(const QString &timer) const override;
    void showStatus(const QString &text) override;
    void showMessage(const QString &text) override;
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;
    void refreshRegisterGrid() override;
    void refreshOptionPage() override;
    void keepResponsive() override;

    // A list's entries and selection as the window has them after start-up.
    void fillList(const QString &list, const QStringList &entries, int selected);

    bool isEnabled(const QString &control) const { return !disabled_.contains(control); }
    QStringList entries(const QString &list) const { return entries_.value(list); }
    QString statusText() const override { return status_; }
    const QStringList &statusHistory() const { return statusHistory_; }
    const QStringList &messages() const { return messages_; }
    int progressMaximum() const { return progressMaximum_; }
    int progressValue() const { return progressValue_; }
    int gridRefreshes() const { return gridRefreshes_; }
    int optionRefreshes() const { return optionRefreshes_; }

    // What the window's pages would do: show the image on the option page,
    // let the window breathe, show the grid again.
    std::function<void()> onRefreshOptionPage;
    std::function<void()> onKeepResponsive;
    std::function<void()> onRefreshGrid;

private:
    bool check(const QString &control, const char *what) const;

    const control::Catalogue *names_;
    QHash<QString, QString> texts_;
    QHash<QString, QString> toolTips_;
    QHash<QString, int> values_;
    QHash<QString, QStringList> entries_;
    QHash<QString, ButtonFace> faces_;
    QSet<QString> disabled_;
    QSet<QString> runningTimers_;
    QString status_;
    QStringList statusHistory_;
    QStringList messages_;
    int progressMaximum_ = 0;
    int progressValue_ = 0;
    int gridRefreshes_ = 0;
    int optionRefreshes_ = 0;
};

} // namespace rx
