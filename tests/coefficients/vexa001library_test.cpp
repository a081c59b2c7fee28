/*
 * Tests Vexa001Library, which loads the vexa001 library at the first calibrate call, searching
 * candidate paths that begin beside the executable. It reports a CalibratePOutcome with a status,
 * the library's return code and detail text. A missing library gives LibraryMissing on every call,
 * and searchCoefficients turns that into CoefficientFault::LibraryMissing.
 */
#include "coefficients/coefficientsearch.h"
#include "coefficients/vexa001library.h"

#include "coefficients/vexa001/vexa001.h"

#include <gtest/gtest.h>

#include <QDir>

namespace rx::coefficients {
namespace {

// One row of two points with T = 1 and N = 2, so MODE = 3·0 + 1 = 1, as buildCalibratePInput gives
// for a 4–20 target at full scale 24.
CalibratePInput twoPoints()
{
    CalibratePInput in;
    in.X[0] = -0.6;
    in.X[1] = 0.6;
    in.Y[0] = 4.0 / 24;
    in.Y[1] = 20.0 / 24;
    in.NP = 2;
    in.MODE = 1;
    return in;
}

TEST(Vexa001Library, LoadsFromBesideTheExecutableAtTheFirstCall)
{
    Vexa001Library library;
    EXPECT_FALSE(library.isLoaded());
    ASSERT_FALSE(library.candidates().isEmpty());
    EXPECT_EQ(library.candidates().first(), QDir(executableDirectory()).filePath("vexa001"));

    // With two points the fit is exact, so gain and offset are checked to 1e-12.
    const CalibratePOutcome outcome = library.calibrate(twoPoints());
    ASSERT_EQ(outcome.status, CalculatorStatus::Ok) << outcome.detail.toStdString();
    EXPECT_TRUE(library.isLoaded());
    EXPECT_TRUE(library.loadedFrom().startsWith(executableDirectory()));
    // y = u: gain = (20 − 4) / 24 / 1.2, offset where u = 0.
    EXPECT_NEAR(outcome.coefficients.gain, 16.0 / 24 / 1.2, 1e-12);
    EXPECT_NEAR(outcome.coefficients.offset, -0.6 - (4.0 / 24) / (16.0 / 24 / 1.2), 1e-12);
}

TEST(Vexa001Library, PassesTheLibrarysFailureCodeOn)
{
    Vexa001Library library;
    CalibratePInput in = twoPoints();
    // Equal X values make the two-point fit singular.
    in.X[1] = in.X[0];
    const CalibratePOutcome outcome = library.calibrate(in);
    EXPECT_EQ(outcome.status, CalculatorStatus::Failed);
    EXPECT_EQ(outcome.returnCode, VEXA001_SINGULAR);
}

TEST(Vexa001Library, MissingLibraryIsAFailedComputation)
{
    // Both a bare name and an absolute path that does not exist are tried.
    for (const QString &name :
         {QStringLiteral("vexa001_not_installed"), QStringLiteral("/nonexistent/dir/libvexa001.so")}) {
        SCOPED_TRACE(name.toStdString());
        Vexa001Library library(name);
        const CalibratePOutcome first = library.calibrate(twoPoints());
        EXPECT_EQ(first.status, CalculatorStatus::LibraryMissing);
        EXPECT_FALSE(first.detail.isEmpty());
        EXPECT_FALSE(library.isLoaded());
        // Asking again neither crashes nor pretends.
        EXPECT_EQ(library.calibrate(twoPoints()).status, CalculatorStatus::LibraryMissing);

        const auto search = searchCoefficients(library, twoPoints());
        EXPECT_EQ(search.fault, CoefficientFault::LibraryMissing);
        EXPECT_EQ(faultMessage(search.fault), QStringLiteral("找不到计算库vexa001，无法继续校准。"));
    }
}

} // namespace
} // namespace rx::coefficients
