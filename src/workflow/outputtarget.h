#pragma once

#include "view/operatorview.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace rx {
struct ProgramProfile;
}

namespace rx::workflow {

// The output the board is to deliver. The active one is the one green
// target button of step 2; there is no other record of it.
enum class OutputTarget { Voltage10V, CurrentLoop, Absolute5V, Ratiometric5V };

struct TargetTraits {
    OutputTarget target;
    QString button;              // Command_10V ...
    bool voltage;                // measured by the voltmeter, else the ammeter
    double clampListScale;       // F the clamp lists are built with
    double clampConversionScale; // F a clamp text is converted with
};

// The four targets in the order of the step-2 table.
std::span<const TargetTraits> allTargets();
const TargetTraits &targetTraits(OutputTarget target);
std::optional<OutputTarget> targetOfButton(const QString &button);

// The adapter command that powers the board for the target; the current loop
// command is the program's own.
QString targetCommand(OutputTarget target, const ProgramProfile &profile);

// The live meter of a target: its display and its polling timer.
QString meterDisplay(OutputTarget target);
QString meterTimer(OutputTarget target);
// The display and timer of the other meter.
QString otherMeterDisplay(OutputTarget target);
QString otherMeterTimer(OutputTarget target);

// The target whose button is green, if any (the first in table order should
// the window ever show two).
std::optional<OutputTarget> activeTarget(const OperatorView &view);

// 输出类型 of the saved record: 0 5 V absolute, 1 current, 2 5 V ratiometric, 3 10 V.
std::optional<OutputTarget> targetOfRecordValue(int value);

// PCH_CONFIG2 (0xA5) with the DAC reference the target needs: current loop and
// 5 V absolute clear bits 7-6, 5 V ratiometric sets them; nothing for 10 V,
// whose reference is left as it is and not written.
std::optional<std::uint8_t> withDacReference(OutputTarget target, std::uint8_t pchConfig2);

} // namespace rx::workflow
