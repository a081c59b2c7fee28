#pragma once

#include "workflow/workflowcontext.h"

#include <QString>

namespace rx::chip {
class OwiAccess;
}

namespace rx::workflow {

// Step 3: "激活通信" puts the board's chip into its one-wire command mode and,
// the first time, reads its configuration.
class TransmitterActivation {
public:
    enum class Result {
        NoTarget,         // "请选择校准模式", nothing sent
        NoAnswer,         // the activation command failed: chip released, no message
        NotInCommandMode, // register 0x00 did not read "129": message box
        Activated,
    };

    // "SEND_ACT!" with the suffix of this activation form.
    static inline const QString activationCommand = QStringLiteral("SEND_ACT!OWI");
    static constexpr int activationMs = 600;
    static constexpr int identityReadMs = 200;
    static constexpr int afterReleaseMs = 50;
    static inline const QString notActivatedText =
        QStringLiteral("无法激活与变送器的通信，变送器未进入通信模式，请检查接线是否正确！");

    explicit TransmitterActivation(WorkflowContext &context) : ctx_(context) {}

    // The Click of Command_WR_ACT.
    Result activate();

    // Sets bit 3 of SYS_CONFIG1 (0xA1, the one-wire interface mode) on the
    // value the chip holds and writes it. Unless a full read has put the
    // chip's configuration into the image ("全读数据" green), 0xA1 is read
    // first, so the board's other 0xA1 bits are not replaced by the image's
    // zeros (or by another board's bits); a failed read leaves it unwritten.
    static void setOneWireInterfaceMode(chip::OwiAccess &owi, bool imageHoldsConfiguration);

private:
    WorkflowContext &ctx_;
};

} // namespace rx::workflow
