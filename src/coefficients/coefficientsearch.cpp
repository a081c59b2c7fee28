/*
 * Drives the CalibrateP output-offset search and judges each result set against the chip's 16-bit
 * coefficient registers. searchCoefficients calls the calculator once per OS step, passes each
 * result through checkCoefficientRanges and stops at the first set that passes.
 * coefficientRegisterBlocks then turns that set and its offset byte into register writes. The
 * helpers share one rule: a register's code is value · slot.scale.
 */
#include "coefficients/coefficientsearch.h"

#include "coefficients/vexa001/vexa001.h"

namespace rx::coefficients {
namespace {

// Tests the code the register would hold, not the value itself; for a value near a limit, such as
// offset 0.99999 (code 32767.67), fitsSigned16's own rounding decides the result.
bool fitsSlot(double value, const CoefficientSlot &slot)
{
    const double code = value * slot.scale;
    return slot.isSigned ? fitsSigned16(code) : fitsUnsigned16(code);
}

// Inside [low, high] and representable; false for NaN.
bool accepted(double value, double low, double high, const CoefficientSlot &slot)
{
    // Both tests are needed: gain 2.0 lies inside [0, 2], but its code 2 · 32768 = 65536 needs
    // more than 16 bits.
    return value >= low && value <= high && fitsSlot(value, slot);
}

RegisterBlock encodeSlot(double value, const CoefficientSlot &slot)
{
    // Only two bytes are taken, most significant first at slot.address, which is how
    // decodeCoefficient reads them back.
    const auto bytes = tailEncode16(value * slot.scale);
    return {slot.address, {bytes[0], bytes[1]}};
}

} // namespace

CoefficientFault checkCoefficientRanges(const CompensationCoefficients &c)
{
    // The first failing check wins, so a set with both gain and offset out of range reports
    // GainResult and ends the search instead of moving to the next OS.
    if (!accepted(c.gain, 0.0, kGainMax, kGainSlot))
        return CoefficientFault::GainResult;
    if (!accepted(c.offset, -kOffsetLimit, kOffsetLimit, kOffsetSlot))
        return CoefficientFault::OffsetOverflow;
    if (!accepted(c.CT1, -kT1Limit, kT1Limit, kCT1Slot))
        return CoefficientFault::CT1Overflow;
    if (!accepted(c.CT2, -kT2Limit, kT2Limit, kCT2Slot))
        return CoefficientFault::CT2Overflow;
    if (!accepted(c.STC1, -kT1Limit, kT1Limit, kSTC1Slot))
        return CoefficientFault::STC1Overflow;
    if (!accepted(c.STC2, -kT2Limit, kT2Limit, kSTC2Slot))
        return CoefficientFault::STC2Overflow;
    if (!accepted(c.KS, -kKSLimit, kKSLimit, kKSSlot))
        return CoefficientFault::KSOverflow;
    if (!accepted(c.K3, -kCoefficient9Limit, kCoefficient9Limit, kK3Slot))
        return CoefficientFault::Coefficient9Overflow;
    return CoefficientFault::None;
}

Computed<AcceptedCoefficients> searchCoefficients(CoefficientCalculator &calculator, CalibratePInput input)
{
    // Every path that continues overwrites lastFault, so after all 128 attempts the fault reported
    // is that of osByte 127.
    CoefficientFault lastFault = CoefficientFault::LibraryFailed;
    for (int osByte = 0; osByte < 128; ++osByte) {
        // Steps of 1/128, so osByte 64 gives OS = 0.5; osByte itself is the byte later written to
        // 0xCE.
        input.OS = osByte / 128.0;
        const CalibratePOutcome outcome = calculator.calibrate(input);
        // A missing library fails the same way for every OS, so the first such outcome ends the
        // search.
        if (outcome.status == CalculatorStatus::LibraryMissing)
            return Computed<AcceptedCoefficients>::failure(CoefficientFault::LibraryMissing);
        if (outcome.status != CalculatorStatus::Ok) {
            // Whether a curve passes the points depends on OS; other failures do not.
            if (outcome.returnCode == VEXA001_NO_SOLUTION) {
                lastFault = CoefficientFault::LibraryFailed;
                continue;
            }
            return Computed<AcceptedCoefficients>::failure(CoefficientFault::LibraryFailed);
        }
        const CoefficientFault fault = checkCoefficientRanges(outcome.coefficients);
        // Only an offset overflow moves on to the next OS; any other range fault is returned at
        // once.
        if (fault == CoefficientFault::OffsetOverflow) {
            lastFault = fault;
            continue;
        }
        if (fault != CoefficientFault::None)
            return Computed<AcceptedCoefficients>::failure(fault);
        // calls is osByte + 1 because osByte counts from 0: success on the third attempt has
        // osByte 2 and calls 3.
        return Computed<AcceptedCoefficients>::success(
            {outcome.coefficients, osByte, outcome.largestResidual, osByte + 1});
    }
    return Computed<AcceptedCoefficients>::failure(lastFault);
}

std::vector<RegisterBlock> coefficientRegisterBlocks(const CompensationCoefficients &c, int outputOffsetByte)
{
    // The list order is the write order. outputOffsetByte is 0–127 when it comes from
    // searchCoefficients, so the cast keeps it unchanged.
    return {encodeSlot(c.offset, kOffsetSlot),
            encodeSlot(c.CT1, kCT1Slot),
            encodeSlot(c.CT2, kCT2Slot),
            encodeSlot(c.gain, kGainSlot),
            encodeSlot(c.STC1, kSTC1Slot),
            encodeSlot(c.STC2, kSTC2Slot),
            encodeSlot(c.KS, kKSSlot),
            encodeSlot(c.K3, kK3Slot),
            {kOutputOffsetRegister, {static_cast<std::uint8_t>(outputOffsetByte)}}};
}

} // namespace rx::coefficients
