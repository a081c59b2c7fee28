#pragma once

#include "shell/shellservices.h"

#include <QString>

#include <functional>
#include <memory>

namespace rx {
class SystemClock;
}
namespace rx::board {
class BoardTestPanel;
class BoardWindowEntry;
} // namespace rx::board
namespace rx::chip::ui {
class ChipPage;
}
namespace rx::controller {
class ScpiTransport;
}
namespace rx::coefficients::ui {
class CoefficientController;
}
namespace rx::meters {
class MeterPage;
}
namespace rx::records {
class RecordRepository;
}
namespace rx::shell {
class frmTest;
}
namespace rx::verification::ui {
class VerificationWindow;
}
namespace rx::workflow {
class WorkflowController;
}

namespace rx::app {

// One program's main window with all its pages, as the program ships: the
// meter page, the chip pages, the board test panel and board window entry,
// the workflow and the coefficient writers, wired to each other. The programs
// and the window tests build their window here and nowhere else.
class ProgramWindow {
public:
    // `records` keeps the calibration records instead of the program folder's
    // database (tests); null opens the database at start-up.
    explicit ProgramWindow(const shell::ShellServices &services, records::RecordRepository *records = nullptr);
    ~ProgramWindow();
    ProgramWindow(const ProgramWindow &) = delete;
    ProgramWindow &operator=(const ProgramWindow &) = delete;

    // The window's load: false when the program has to end.
    bool startUp();
    // Lets the windows paint while the wall clock sleeps (the programs).
    void attachIdleHooks(SystemClock *clock);

    shell::frmTest &window() { return *window_; }
    meters::MeterPage &meters() { return *meters_; }
    chip::ui::ChipPage &chipPage() { return *chipPage_; }
    board::BoardTestPanel &boardTests() { return *boardTests_; }
    board::BoardWindowEntry &boardEntry() { return *boardEntry_; }
    workflow::WorkflowController &workflow() { return *workflow_; }
    coefficients::ui::CoefficientController &coefficients() { return *coefficients_; }
    // The verification window of step 8 ("校验"): made when the button first
    // opens it, null before.
    verification::ui::VerificationWindow *verificationWindow() { return verification_.get(); }

    // How the verification window reaches a pressure controller: by its
    // address through the port table or TCP; a test's bench puts its own here.
    using ControllerOpener = std::function<std::unique_ptr<controller::ScpiTransport>(const QString &, QString *)>;
    void setControllerOpener(ControllerOpener opener) { controllerOpener_ = std::move(opener); }

private:
    // Declared in the order they are built; they go in the reverse order,
    // the pages before the window they live beside.
    std::unique_ptr<shell::frmTest> window_;
    std::unique_ptr<meters::MeterPage> meters_;
    std::unique_ptr<chip::ui::ChipPage> chipPage_;
    std::unique_ptr<board::BoardTestPanel> boardTests_;
    std::unique_ptr<board::BoardWindowEntry> boardEntry_;
    std::unique_ptr<workflow::WorkflowController> workflow_;
    std::unique_ptr<coefficients::ui::CoefficientController> coefficients_;
    std::unique_ptr<verification::ui::VerificationWindow> verification_;
    ControllerOpener controllerOpener_;

    void openVerification();
};

} // namespace rx::app
