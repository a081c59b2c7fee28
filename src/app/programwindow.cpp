/*
 * Builds one program's main window and its feature objects, each made against the same frmTest,
 * and destroys them in reverse order. The board window factory is picked once from the profile's
 * board family. The coefficient controller needs the chip page and workflow to be built before it.
 * The verification window is made on the first click of the verify button.
 */
#include "app/programwindow.h"

#include "board/ui/boardtestpanel.h"
#include "board/ui/boardwindowentry.h"
#include "chip/ui/chippage.h"
#include "coefficients/ui/coefficientcontroller.h"
#include "controller/controlleraddress.h"
#include "controller/scpitransport.h"
#include "meters/ui/meterpage.h"
#include "rx40m/ui/rx40mwindow.h"
#include "rx9k/ui/rx9kwindow.h"
#include "shell/frmtest.h"
#include "verification/ui/verificationwindow.h"
#include "view/controlnames.h"
#include "workflow/ui/workflowcontroller.h"

#include <QPushButton>

namespace rx::app {

ProgramWindow::ProgramWindow(const shell::ShellServices &services, records::RecordRepository *records)
{
    window_ = std::make_unique<shell::frmTest>(services);
    // Kept as a member so setControllerOpener can replace it. The clock is fetched from the
    // window's services at each call, and an address that does not parse yields null without
    // opening anything.
    controllerOpener_ = [this](const QString &address, QString *why) -> std::unique_ptr<controller::ScpiTransport> {
        const auto parsed = controller::parseControllerAddress(address, why);
        return parsed ? controller::openController(*parsed, window_->services().clock, why) : nullptr;
    };
    // Feature pages find their controls in the window and must exist before start-up.
    meters_ = std::make_unique<meters::MeterPage>(*window_);
    chipPage_ = std::make_unique<chip::ui::ChipPage>(*window_);
    boardTests_ = std::make_unique<board::BoardTestPanel>(*window_);
    boardEntry_ = std::make_unique<board::BoardWindowEntry>(*window_);
    if (services.profile.boardFamily == BoardFamily::Rx40m) {
        boardEntry_->setWindowFactory([this] {
            auto *board = new rx40m::ui::Rx40mWindow(*window_);
            board->load();
            return board;
        });
    } else {
        // Each call of the factory builds a new board window on the main window and loads it
        // before handing it over.
        boardEntry_->setWindowFactory([this] {
            auto *board = new rx9k::ui::Rx9kWindow(*window_);
            board->load();
            return board;
        });
    }
    workflow_ = std::make_unique<workflow::WorkflowController>(*window_);
    coefficients_ =
        records ? std::make_unique<coefficients::ui::CoefficientController>(*window_, *chipPage_, *workflow_, *records)
                : std::make_unique<coefficients::ui::CoefficientController>(*window_, *chipPage_, *workflow_);
    QObject::connect(window_->control<QPushButton>(control::Command_verify), &QPushButton::clicked,
                     [this] { openVerification(); });
}

// A window of its own beside the main window, not modal; opened again, it
// comes to the front with its run as it was.
void ProgramWindow::openVerification()
{
    if (!verification_) {
        // These lambdas capture this, so the records, last computation and DAC calibration are
        // read from the controllers at each call rather than fixed now.
        verification::ui::VerificationSources sources{
            [this] { return coefficients_->records(); }, [this] { return coefficients_->lastComputation(); },
            [this]() -> const workflow::DacCalibration * { return &workflow_->workflow().dacCalibration(); },
            controllerOpener_};
        verification_ = std::make_unique<verification::ui::VerificationWindow>(*window_, std::move(sources));
    }
    verification_->open();
}

ProgramWindow::~ProgramWindow()
{
    // Verification goes first because its callbacks point into the coefficient controller and
    // workflow; the window goes last because every page was built on it.
    verification_.reset();
    coefficients_.reset();
    workflow_.reset();
    boardEntry_.reset();
    boardTests_.reset();
    chipPage_.reset();
    meters_.reset();
    window_.reset();
}

bool ProgramWindow::startUp()
{
    return window_->startUp();
}

void ProgramWindow::attachIdleHooks(SystemClock *clock)
{
    window_->attachIdleHooks(clock);
}

} // namespace rx::app
