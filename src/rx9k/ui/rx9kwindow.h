#pragma once

#include "boardwindow/ui/boardwindowshell.h"
#include "rx9k/rx9koperations.h"

#include <memory>

class QLineEdit;

namespace rx::rx9k::ui {

// The form RX9K: the RX-9K board window, built on the board window shell;
// every click, change and tick goes to the operations.
class Rx9kWindow : public boardwindow::ui::BoardWindowShell {
    Q_OBJECT
public:
    static constexpr QSize designSize{1000, 640};

    explicit Rx9kWindow(shell::frmTest &main, QWidget *parent = nullptr);
    ~Rx9kWindow() override;

    // The window's load: the layout record, the lists, the adapter check,
    // the ammeter read-out; the window centres itself on the screen.
    void load();

    Rx9kOperations &operations() { return *operations_; }

protected:
    bool acquisitionRunning() const override;

private:
    void buildLeftColumn();
    void buildUserFrame();
    void buildAcquisitionFrame();
    void buildRightColumn();
    void wire();
    QLineEdit *itemBox(QWidget *parent, int index, QRect place, const QString &toolTip = {});

    std::unique_ptr<Rx9kOperations> operations_;
};

} // namespace rx::rx9k::ui
