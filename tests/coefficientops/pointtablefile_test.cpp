/*
 * Tests the reading of point-table text files and the calibration that runs compute-and-write from
 * such a table. The parse tests give literal text to parsePointTableFile and check the
 * PointTableFile it yields: the target, the row count T and reading count N, the standards as
 * texts and as numbers, the reading rows and the optional dac-high. A parameterised suite checks
 * that each malformed text gives no file and an error that starts with the line and the reason.
 * FileCalibrationBench builds a table from readings collected on the simulated bench, then runs
 * FileCalibration through a ComputeAndWrite that stores into an in-memory repository, and checks
 * the result, the stored record, the chip and the output.
 */
#include "opsbench.h"

#include "coefficients/operations/coefficientsteps.h"
#include "coefficients/operations/filecalibration.h"
#include "coefficients/operations/pointtablefile.h"
#include "coefficients/vexa001library.h"
#include "records/recordrepository.h"

namespace rx::coefficients::testing {
namespace {

using records::OutputType;

// With no standards line, the four standards spread evenly over range 4 to 20 in steps of 16/3: 4,
// 9.333, 14.667 and 20, written with three decimals.
TEST(PointTableFile, TheExampleOfTheHelpReadsAsAFourPointTable)
{
    const PointTableParse parsed = parsePointTableFile(QStringLiteral("# bench 3, board 17\n"
                                                                      "target current\n"
                                                                      "range 4 20   # mA\n"
                                                                      "\n"
                                                                      "row 25 -2915012 -1070338 795437 2630055\n"));
    ASSERT_TRUE(parsed.file) << parsed.error.toStdString();
    const PointTableFile &f = *parsed.file;
    EXPECT_EQ(f.target, OutputType::Current);
    EXPECT_EQ(f.table.T, 1);
    // N counts the readings on a row and T counts the rows, so one row of four readings gives T 1
    // and N 4.
    EXPECT_EQ(f.table.N, 4);
    // The even spread as the window writes it, and the numbers of those texts.
    EXPECT_EQ(f.standardTexts, (std::array<QString, 4>{QStringLiteral("4.000"), QStringLiteral("9.333"),
                                                       QStringLiteral("14.667"), QStringLiteral("20.000")}));
    // The numbers come from the three-decimal texts, so the second standard is exactly 9.333 and
    // not 4 + 16/3.
    EXPECT_EQ(f.table.target, (std::array<double, 4>{4.0, 9.333, 14.667, 20.0}));
    EXPECT_EQ(f.table.adc[0], (std::array<double, 4>{-2915012, -1070338, 795437, 2630055}));
    EXPECT_EQ(f.table.temp[0], 25.0);
    // No dac-high line was given, so dacHigh stays empty.
    EXPECT_FALSE(f.dacHigh.has_value());
}

TEST(PointTableFile, StandardsDacHighAndSeveralTemperatureRows)
{
    // Upper-case entry names are accepted here. Two readings per row make N 2, and the standards
    // line must then give exactly two values.
    const PointTableParse parsed =
        parsePointTableFile(QStringLiteral("TARGET 10V\nrange 0 10\nstandards 0.5 9.5\ndac-high 9.17\n"
                                           "row -20 -100000 900000\nrow 85 -120000 880000\n"));
    ASSERT_TRUE(parsed.file) << parsed.error.toStdString();
    const PointTableFile &f = *parsed.file;
    EXPECT_EQ(f.target, OutputType::Voltage10V);
    EXPECT_EQ(f.table.T, 2);
    EXPECT_EQ(f.table.N, 2);
    EXPECT_EQ(f.standardTexts[1], QStringLiteral("9.5"));
    // Only the first N standard texts are filled; the unused third slot holds "0".
    EXPECT_EQ(f.standardTexts[2], QStringLiteral("0"));
    EXPECT_EQ(f.table.target[1], 9.5);
    // dac-high 9.17 is parsed into dacHigh.
    EXPECT_EQ(f.dacHigh, 9.17);
    // Rows are kept in file order, so the second row, at 85, is index 1.
    EXPECT_EQ(f.table.temp[1], 85.0);
    EXPECT_EQ(f.table.adc[1][1], 880000.0);
}

struct BadFileCase {
    const char *name;
    const char *text;
    const char *errorStart;
};

class BadPointTableFiles : public ::testing::TestWithParam<BadFileCase> {};

// The error starts with the line where the fault sits, or with a reason for the whole file, such
// as "no target", when a needed entry never appears.
TEST_P(BadPointTableFiles, AreRefusedWithTheLineAndTheReason)
{
    const PointTableParse parsed = parsePointTableFile(QString::fromUtf8(GetParam().text));
    EXPECT_FALSE(parsed.file.has_value());
    EXPECT_TRUE(parsed.error.startsWith(QString::fromUtf8(GetParam().errorStart))) << parsed.error.toStdString();
}

const BadFileCase kBadFiles[] = {
    {"NoTarget", "range 4 20\nrow 25 1 2\n", "no target"},
    {"UnknownTarget", "target 20mA\n", "line 1: target is one of"},
    {"NoRange", "target current\nrow 25 1 2\n", "no range"},
    {"EqualRangeEnds", "target current\nrange 4 4\n", "line 2: range takes two different"},
    {"NoRow", "target current\nrange 4 20\n", "no row"},
    {"OneReading", "target current\nrange 4 20\nrow 25 100\n", "line 3: row takes"},
    {"FiveReadings", "target current\nrange 4 20\nrow 25 1 2 3 4 5\n", "line 3: row takes"},
    {"UnequalRows", "target current\nrange 4 20\nrow 25 1 2 3\nrow 85 1 2\n", "line 4: every row"},
    {"FourRows", "target current\nrange 4 20\nrow 1 1 2\nrow 2 1 2\nrow 3 1 2\nrow 4 1 2\n", "line 6: at most 3"},
    {"NotANumber", "target current\nrange 4 20\nrow 25 1 2x\n", "line 3: 2x is not a number"},
    {"StandardsForOtherCount", "target current\nrange 4 20\nstandards 4 12 20\nrow 25 1 2\n", "standards gives 3"},
    {"UnknownEntry", "target current\nrange 4 20\npoints 4\n", "line 3: unknown entry points"},
    {"TwoTargets", "target current\ntarget 10v\n", "line 2: target given twice"},
};

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Cases, BadPointTableFiles, ::testing::ValuesIn(kBadFiles),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Compute-and-write from a saved table, as the command line runs it.

class FileCalibrationBench : public OpsBench {
protected:
    // Readings collected earlier on this bench and written to a file.
    PointTableFile collectedTable()
    {
        // The same steps the workflow takes before compute-and-write: power and full read, output
        // DAC calibration to a 24 mA full scale, then channels set for raw readings.
        connectBoard();
        calibrateDac(24.0);
        setChannelsForCollection();
        QString text = QStringLiteral("target current\nrange 4 20\nrow 25");
        // Each raw reading is written as a whole number, as a saved file would hold it.
        for (double r : collect(pressures))
            text += QStringLiteral(" %1").arg(r, 0, 'f', 0);
        const PointTableParse parsed = parsePointTableFile(text);
        EXPECT_TRUE(parsed.file) << parsed.error.toStdString();
        // When parsing fails, a default file is returned so that the test goes on and reports the
        // failure through the EXPECT above.
        return parsed.file.value_or(PointTableFile{});
    }

    // Four pressures spread evenly from 0 to 1, matching the four evenly spread standards from 4
    // to 20 mA.
    const std::vector<double> pressures{0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
    records::MemoryRecordRepository records;
    Vexa001Library library;
    // Given the repository, compute-and-write keeps a calibration record there.
    ComputeAndWrite computeAndWrite{owi, library, view, prompt, &records};
};

TEST_F(FileCalibrationBench, CalibratesFromTheSavedTableAndKeepsTheRecord)
{
    const PointTableFile file = collectedTable();
    // A later session: the image knows nothing of the board yet.
    image = chip::RamImage(profile_);

    // The image has just been reset, so FileCalibration must read the board again before it
    // computes.
    FileCalibration calibration(owi, view, computeAndWrite);
    ASSERT_EQ(calibration.run(file), FileCalibration::Result::Done)
        << prompt.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(view.statuses.last(), text::calibrationDone);

    // The id is derived from the chip's registers 0x00 to 0xFF, and it must be the id
    // compute-and-write used for the record.
    const QString id = records::chipIdFromImage(chipRegisters(0x00, 0xFF));
    ASSERT_EQ(computeAndWrite.ChipID(), id);
    const records::LoadResult stored = records.load(id);
    ASSERT_TRUE(stored.found());
    EXPECT_EQ(stored.record.outputType, OutputType::Current);
    EXPECT_EQ(stored.record.pressureReadings[0], file.readingTexts[0]);
    EXPECT_EQ(stored.record.pressureGainPosition, 11); // gain 96, as the readings were taken
    EXPECT_EQ(stored.record.currentHigh, QStringLiteral("20"));

    // After a power cycle the output comes from the stored coefficients. Each point must lie
    // within 1e-4 of the 16 mA span of its target, that is within 0.0016 mA.
    powerCycle("AVS_MA1");
    for (std::size_t k = 0; k < pressures.size(); ++k)
        EXPECT_LT(std::fabs(outputAt(pressures[k]) - file.table.target[k]) / 16.0, 1e-4) << "at point " << k;
}

TEST_F(FileCalibrationBench, WithoutTheBurnTheWorkingRegistersHoldTheCoefficients)
{
    const PointTableFile file = collectedTable();
    const auto eepromBefore = chipEeprom(0x80, 0xD9);
    // With the burn disabled, the result is NotBurned, the EEPROM from 0x80 to 0xD9 keeps its
    // bytes, and the working registers 0xA9 to 0xCE hold what the image holds.
    computeAndWrite.setBurnEnabled(false);
    FileCalibration calibration(owi, view, computeAndWrite);
    ASSERT_EQ(calibration.run(file), FileCalibration::Result::NotBurned);
    EXPECT_EQ(chipEeprom(0x80, 0xD9), eepromBefore);
    EXPECT_EQ(chipRegisters(0xA9, 0xCE), imageBytes(0xA9, 0xCE));
    // Still converting, so the output already follows the new coefficients.
    EXPECT_LT(std::fabs(outputAt(1.0) - 20.0) / 16.0, 1e-4);
}

TEST_F(FileCalibrationBench, ASilentBoardIsNotTouched)
{
    const PointTableFile file = collectedTable();
    // A silent chip makes the read fail before compute-and-write: it has no result and no record
    // is stored.
    chip().setSilent(true);
    FileCalibration calibration(owi, view, computeAndWrite);
    EXPECT_EQ(calibration.run(file), FileCalibration::Result::ReadFailed);
    EXPECT_FALSE(calibration.computeAndWriteResult().has_value());
    EXPECT_EQ(records.recordCount(), 0);
}

} // namespace
} // namespace rx::coefficients::testing
