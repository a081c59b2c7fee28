/*
 * Connects the chip buttons of frmTest to the chip operations. The constructor creates the option
 * page and the register grid, hands them the view's refresh callbacks and the start-up list fill,
 * and wires each button by object name. Every click handler builds its own OwiAccess over the
 * window's shared link and ram_image. That makes the failed-write count start at zero for each
 * click, while changes to the image are seen by the other pages. The communication test runs
 * inside its click handler and stops on a second click of the same button.
 */
#include "chip/ui/chippage.h"

#include "chip/communicationtest.h"
#include "chip/dacoutputtest.h"
#include "chip/eepromburn.h"
#include "chip/fullread.h"
#include "chip/owiaccess.h"
#include "chip/registercommands.h"
#include "chip/ui/stopclickpump.h"
#include "shell/frmtest.h"
#include "workflow/optionpage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace rx::chip::ui {

ChipPage::ChipPage(shell::frmTest &window)
    : window_(window), options_(new OptionPage(window)), grid_(new RegisterGrid(window))
{
    // These lambdas capture this, so the destructor clears them to keep the view from calling into
    // a destroyed page.
    window.view().onRefreshGrid = [this] { grid_->Command_ram_bg_Click(); };
    window.view().onRefreshOptionPage = [this] { options_->Command_ram_xuxiang_Click(); };
    window.startupHooks().fillLists.push_back([this] { options_->fillLists(); });

    wire(QStringLiteral("Command_OWI_READ"), &ChipPage::Command_OWI_READ_Click);
    wire(QStringLiteral("Command_EEPROM_WR"), &ChipPage::Command_EEPROM_WR_Click);
    wire(QStringLiteral("Command_CRC"), &ChipPage::Command_CRC_Click);
    wire(QStringLiteral("Command_ram_wr"), &ChipPage::Command_ram_wr_Click);
    wire(QStringLiteral("Command_gengxin_ram"), &ChipPage::Command_gengxin_ram_Click);
    wire(QStringLiteral("Command_ram_xuxiang"), &ChipPage::Command_ram_xuxiang_Click);
    wire(QStringLiteral("Command_dac__wr"), &ChipPage::Command_dac__wr_Click);
    wire(QStringLiteral("Command_DAC_WRITE"), &ChipPage::Command_DAC_WRITE_Click);
}

ChipPage::~ChipPage()
{
    if (commTest_)
        commTest_->requestStop();
    window_.view().onRefreshGrid = nullptr;
    window_.view().onRefreshOptionPage = nullptr;
}

void ChipPage::wire(const QString &button, void (ChipPage::*handler)())
{
    // A button the window lacks is skipped without error.
    if (auto *b = window_.control<QPushButton>(button))
        connect(b, &QPushButton::clicked, this, handler);
}

int ChipPage::exitTimeIndex() const
{
    auto *box = window_.control<QComboBox>(QStringLiteral("Combo_quit_owi_cnt"));
    // Falls back to index 0 when the list is absent.
    return box ? box->currentIndex() : 0;
}

void ChipPage::Command_OWI_READ_Click()
{
    OwiAccess owi(window_.services().link, window_.state().ram_image);
    FullRead(owi, window_.view()).OWI_READ_ALL(QStringLiteral("1"));
}

void ChipPage::Command_EEPROM_WR_Click()
{
    OwiAccess owi(window_.services().link, window_.state().ram_image);
    EepromBurn(owi, window_.view()).burn();
}

void ChipPage::Command_CRC_Click()
{
    OwiAccess owi(window_.services().link, window_.state().ram_image);
    RegisterCommands(owi, window_.services().prompt).Command_CRC();
}

void ChipPage::Command_ram_wr_Click()
{
    OwiAccess owi(window_.services().link, window_.state().ram_image);
    RegisterCommands(owi, window_.services().prompt).Command_ram_wr();
}

void ChipPage::Command_gengxin_ram_Click()
{
    OwiAccess owi(window_.services().link, window_.state().ram_image);
    workflow::optionpage::download(window_.view(), owi);
}

void ChipPage::Command_dac__wr_Click()
{
    OwiAccess owi(window_.services().link, window_.state().ram_image);
    DacOutputTest(owi, window_.services().prompt)
        .run(window_.control<QLineEdit>(QStringLiteral("Text_dac"))->text(), exitTimeIndex());
}

void ChipPage::Command_DAC_WRITE_Click()
{
    // A click during a test arrives through the click pump inside test.run. It only asks the test
    // to stop and returns, leaving caption and hook restore to the outer call.
    if (commTest_) {
        commTest_->requestStop();
        return;
    }
    auto *button = window_.control<QPushButton>(QStringLiteral("Command_DAC_WRITE"));
    const QString caption = button->text();
    OwiAccess owi(window_.services().link, window_.state().ram_image);
    auto activation = [this] {
        if (auto *activate = window_.control<QPushButton>(QStringLiteral("Command_WR_ACT")))
            activate->click();
    };
    CommunicationTest test(owi, window_.view(), window_.services().prompt, activation);
    // commTest_ points at this local test, so it is valid only until run returns; it is cleared
    // below.
    commTest_ = &test;
    StopClickPump pump(window_.guard(), &window_, button, [&test] { test.requestStop(); });
    // While the test runs, the view's keep-responsive hook pumps events so the button stays
    // clickable.
    window_.view().onKeepResponsive = [&pump] { pump.pump(); };
    button->setText(stopTestCaption);

    test.run(window_.control<QLineEdit>(QStringLiteral("Text_dac"))->text(), exitTimeIndex());

    button->setText(caption);
    window_.view().onKeepResponsive = nullptr;
    commTest_ = nullptr;
}

} // namespace rx::chip::ui
