#pragma once

#include "coefficients/calibrationinputs.h"
#include "records/calibrationrecord.h"

#include <QString>

#include <array>
#include <optional>

namespace rx::chip {
class RamImage;
}

// A saved point table: what step 7 collected and step 2 chose, as a text
// file, so compute-and-write can run without the window.
namespace rx::coefficients {

struct PointTableFile {
    records::OutputType target = records::OutputType::Current;
    QString rangeLow, rangeHigh;                        // as written
    std::array<QString, 4> standardTexts;               // Text_ds: "0.000" texts or as written; "0" beyond N
    std::array<std::array<QString, 4>, 3> readingTexts; // Text_temp_t, as written
    std::array<QString, 3> temperatureTexts;            // Text_tem_sj, as written
    std::optional<double> dacHigh;                      // DAC_HI_OUT
    PointTable table;                                   // the numbers of the texts above
};

struct PointTableParse {
    std::optional<PointTableFile> file;
    QString error; // "line N: why", when the text is not a point table
};

PointTableParse parsePointTableFile(const QString &text);

// The format, for the command line's help.
QString pointTableFileFormat();

// The standard outputs spread evenly over the range, as the window's equal
// spacing writes them: base + k·(H − L)/(N − 1) in "0.000", "0" beyond N.
std::array<QString, 4> evenlySpacedStandards(double low, double high, int N);

// The setup record a calibration from a file stores: the table and range
// from the file, the channel settings from the chip's registers (the
// configuration the readings were taken with), everything else as a fresh
// window has it.
records::CalibrationRecord setupRecordFromFile(const PointTableFile &file, const chip::RamImage &image);

} // namespace rx::coefficients
