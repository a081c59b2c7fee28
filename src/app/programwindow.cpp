#include "app/programwindow.h"

#include "board/ui/boardtestpanel.h"
#include "board/ui/boardwindowentry.h"
#include "chip/ui/chippage.h"
#include "coefficients/ui/coefficientcontroller.h"
#include "meters/ui/meterpage.h"
#include "rx40m/ui/rx40mwindow.h"
#include "rx9k/ui/rx9kwindow.h"
#include "shell/frmtest.h"
#include "workflow/ui/workflowcontroller.h"

namespace rx::app {

ProgramWindow::ProgramWindow(const shell::ShellServices &services, records::RecordRepository *records)
{
    window_ = std::make_unique<shell::frmTest>(services);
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
}

ProgramWindow::~ProgramWindow()
{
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
