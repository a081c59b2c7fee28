#pragma once
// Internal to vexa001: the fit behind CalibrateP, free of the C boundary.

#include <array>
#include <cstdint>
#include <vector>

namespace vexa001 {

struct FitPoint {
    double x = 0; // normalised reading
    double y = 0; // normalised target
    int row = 0;  // temperature row
};

struct FitRequest {
    int rows = 1;                 // T, 1–3
    int pointsPerRow = 2;         // N, 2–4
    std::vector<FitPoint> points; // T·N points
    std::array<double, 3> rowTemperature{};
    double referenceTemperature = 25.0;
    double outputOffset = 0.0; // OS
};

struct FitCoefficients {
    double offset = 0, ct1 = 0, ct2 = 0;
    double gain = 0, stc1 = 0, stc2 = 0;
    double ks = 0, k3 = 0;
};

enum class FitStatus { Ok, NotFinite, Singular, NoSolution };

struct FitResult {
    FitStatus status = FitStatus::NoSolution;
    FitCoefficients coefficients;
    double largestResidual = 0;
};

FitResult fitCompensation(const FitRequest &request);

} // namespace vexa001
