#pragma once

#include "view/operatorview.h"

#include <functional>

class QProgressBar;
class QWidget;

namespace rx {
class Prompt;
}

namespace rx::shell {

class frmTest;
class OperationGuard;

// The operator view on a window: controls and timers found by their object
// names, the first status panel, the progress bar and message boxes.
// A name that finds no control of a kind that can take the change is
// reported (controlnames.h), never skipped in silence. Texts and selections
// the view sets do not run the window's own change handlers of the workflow
// again (isChangingControls()); other parts of the window still see them.
class WindowOperatorView final : public OperatorView {
public:
    // What a window lends its view.
    struct Surface {
        std::function<QWidget *()> controls; // the area its controls are found in
        std::function<void(const QString &)> showStatus;
        std::function<QString()> statusText;
        std::function<QProgressBar *()> progressBar;
        Prompt *prompt = nullptr;
        OperationGuard *guard = nullptr;
    };

    explicit WindowOperatorView(Surface surface);
    // The main window's view.
    explicit WindowOperatorView(frmTest &window);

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
    bool isControlEnabled(const QString &control) const override;
    void setTimerRunning(const QString &timer, bool running) override;
    bool isTimerRunning(const QString &timer) const override;
    void showStatus(const QString &text) override;
    QString statusText() const override;
    void showMessage(const QString &text) override;
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;
    void refreshRegisterGrid() override;
    void refreshOptionPage() override;
    void keepResponsive() override;

    // True while the view itself changes a control.
    bool isChangingControls() const { return changing_ > 0; }

    // The pages that own them hand over the grid and option-page refreshes;
    // an operation that can be stopped lets its stop control through while
    // it keeps the window responsive.
    std::function<void()> onRefreshGrid;
    std::function<void()> onRefreshOptionPage;
    std::function<void()> onKeepResponsive;

private:
    template <class T> T *find(const QString &name, const char *what) const;

    Surface surface_;
    int changing_ = 0;
};

} // namespace rx::shell
