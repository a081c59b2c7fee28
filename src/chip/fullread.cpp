/*
 * Runs the full configuration read. It checks that the chip is reachable, sends Egr and OwiStart,
 * and confirms that the chip answers. It then reads 0x80-0xDB four registers at a time into the
 * image, retrying each group. On success it refreshes the views, resets the faces of later steps
 * and sends UnEgr. Every exit re-enables Command_OWI_READ except the Unreachable one, which never
 * disabled it.
 */
#include "chip/fullread.h"

#include "chip/chipsteps.h"
#include "chip/owiaccess.h"
#include "chip/registermap.h"
#include "link/adapterlink.h"
#include "link/commands.h"
#include "view/controlnames.h"
#include "view/operatorview.h"

namespace rx::chip {

namespace {

bool isDacCorrection(int address)
{
    // The +1 takes in the second byte of the gain register, so the range is inclusive of both
    // bytes of the last correction value.
    return address >= reg::DacCorrectionOffset && address <= reg::DacCorrectionGain + 1;
}

} // namespace

FullRead::Result FullRead::OWI_READ_ALL(const QString &mode)
{
    using namespace control;
    AdapterLink &link = owi_.link();
    // The failed group is reset on every run, so failedGroup() is -1 unless this run ends in
    // GroupFailed.
    failedGroup_ = -1;

    if (!chipReachable(owi_)) {
        buttonsToFace();
        return Result::Unreachable;
    }

    link.Comm_Send(cmd::Egr, timeout::Egr);
    view_.stopChipPolling();
    view_.setButtonEnabled(Command_OWI_READ, false);
    view_.showStatus(QString());
    view_.setProgressMaximum(progressMaximum);
    link.Comm_Send(cmd::OwiStart, timeout::OwiStart);

    // Timer_adc stays stopped and "UNEGR" is not sent when the chip is gone.
    if (!chipAnswers(owi_)) {
        view_.showStatus(readFailedText);
        buttonsToFace();
        view_.setButtonEnabled(Command_OWI_READ, true);
        return Result::ChipNotAnswering;
    }

    // Only the exact text "0" keeps the correction bytes. Any other mode, "1" included, overwrites
    // them.
    const bool keepDacCorrection = mode == QLatin1String("0");
    // The groups start at 0x80, 0x84 and so on up to 0xD8, which makes 23 groups, the last
    // covering 0xD8-0xDB. The progress value is the group address, so it peaks at 216 of 255.
    for (int address = firstGroup; address <= lastGroup; address += groupSize) {
        if (!readGroup(address, keepDacCorrection)) {
            failedGroup_ = address;
            view_.setProgressValue(0);
            view_.setButtonEnabled(Command_OWI_READ, true);
            // On this path the progress bar is reset and the button re-enabled, but UnEgr is not
            // sent and the views are not refreshed.
            return Result::GroupFailed;
        }
        view_.setProgressValue(address);
    }

    view_.showStatus(readDoneText);
    view_.setButtonEnabled(Command_OWI_READ, true);
    view_.refreshRegisterGrid();
    view_.refreshOptionPage();
    view_.setButtonFace(Command_OWI_READ, ButtonFace::Green);
    view_.setButtonFace(Command_WR_ACT, ButtonFace::Green);
    view_.setProgressValue(0);
    // A fresh configuration invalidates the later steps.
    for (const QString &later : {Command_dac_jz, Command_set_ok, Command_EEPROM_WR, Command_XUJS})
        view_.setButtonFace(later, ButtonFace::Face);
    link.Comm_Send(cmd::UnEgr, timeout::UnEgr);
    return Result::Done;
}

bool FullRead::readGroup(int address, bool keepDacCorrection)
{
    for (int attempt = 1;; ++attempt) {
        const QString reply = owi_.link().PC_COMMAND(OwiAccess::readCommand(address, groupSize), OwiAccess::pageReadMs);
        // A reply without exactly one byte value per register fails like "Err".
        if (const auto values = OwiAccess::exactBytes(reply, groupSize)) {
            for (int k = 0; k < groupSize; ++k) {
                // Skipped registers keep whatever the image already held.
                if (!(keepDacCorrection && isDacCorrection(address + k)))
                    owi_.image().set(address + k, static_cast<std::uint8_t>((*values)[static_cast<std::size_t>(k)]));
            }
            return true;
        }
        buttonsToFace();
        view_.showStatus(readFailedText);
        // With triesPerGroup 3, attempts 1 and 2 fail and retry, and attempt 3 gives up. The
        // failure text stays shown even if a retry succeeds, until readDoneText replaces it at the
        // end.
        if (attempt >= triesPerGroup)
            return false;
        view_.keepResponsive();
    }
}

void FullRead::buttonsToFace()
{
    view_.setButtonFace(control::Command_OWI_READ, ButtonFace::Face);
    view_.setButtonFace(control::Command_WR_ACT, ButtonFace::Face);
}

} // namespace rx::chip
