#pragma once

#include "boardwindow/ui/boardwindowshell.h"
#include "rx40m/rx40moperations.h"

#include <memory>

class QLineEdit;

namespace rx::rx40m::ui {

// The form RX_40M: the RX-40M board window. It builds its controls on the
// board window shell and hands every click, change and tick to the
// operations, which show their results through the window's view.
class Rx40mWindow : public boardwindow::ui::BoardWindowShell {
    Q_OBJECT
public:
    // Designed size of the client area; the proportional layout scales from it.
    static constexpr QSize designSize{800, 560};

    explicit Rx40mWindow(shell::frmTest &main, QWidget *parent = nullptr);
    ~Rx40mWindow() override;

    // The window's load: the layout record, the lists, the adapter search
    // and the ammeter read-out.
    void load();

    Rx40mOperations &operations() { return *operations_; }

protected:
    bool acquisitionRunning() const override;
    void doubleClicked(const QString &control) override;

private:
    void buildSettingsFrames();
    void buildRangeFrames();
    void buildAcquisitionFrame();
    void buildCommandFrames();
    void wire();
    QLineEdit *itemBox(QWidget *parent, int address, QRect place, const QString &toolTip = {});

    std::unique_ptr<Rx40mOperations> operations_;
};

} // namespace rx::rx40m::ui
