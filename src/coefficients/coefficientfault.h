#pragma once

#include <QString>

#include <optional>
#include <utility>

// Why a coefficient computation stopped, and the text the operator is shown.
namespace rx::coefficients {

enum class CoefficientFault {
    None,
    NoModeSelected,    // no output target chosen
    NoReadings,        // first pressure cell empty
    PointCount,        // T or N outside the lists' values
    GainSetting,       // no gain shift 0–3 fits the span
    ReadingOutOfRange, // readings whose digital offset does not fit its register
    NoDacCalibration,  // voltage target without DAC calibration
    LibraryMissing,    // vexa001 or its CalibrateP could not be loaded
    LibraryFailed,     // CalibrateP reported a failed fit
    GainResult,
    OffsetOverflow,
    CT1Overflow,
    CT2Overflow,
    STC1Overflow,
    STC2Overflow,
    KSOverflow,
    Coefficient9Overflow,
    AlgorithmTestFailed, // the library-free computation has no solution
    ScalingInvalid,      // new range scaling cannot be computed or stored
    MissingRangeHigh,
    MissingRangeLow,
};

// The message box text of a fault; empty for None.
QString faultMessage(CoefficientFault fault);

// A computed value or the fault that prevented it.
template <class T> struct Computed {
    std::optional<T> value;
    CoefficientFault fault = CoefficientFault::None;

    static Computed success(T v) { return Computed{std::move(v), CoefficientFault::None}; }
    static Computed failure(CoefficientFault f) { return Computed{std::nullopt, f}; }
    bool ok() const { return value.has_value(); }
    const T &operator*() const { return *value; }
    const T *operator->() const { return &*value; }
};

} // namespace rx::coefficients
