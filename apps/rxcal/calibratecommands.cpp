// Subcommand calibrate: compute-and-write from a saved point table, so a
// production line can finish boards without the window.

#include "cli.h"

#include "chip/owiaccess.h"
#include "chip/ramimage.h"
#include "coefficients/operations/computeandwrite.h"
#include "coefficients/operations/filecalibration.h"
#include "coefficients/operations/pointtablefile.h"
#include "coefficients/vexa001library.h"
#include "common/programfolder.h"
#include "common/prompt.h"
#include "consoleview.h"
#include "records/recordstore.h"
#include "records/recordstoresettings.h"
#include "workflow/optionpage.h"

#include <QFile>
#include <QFileInfo>

namespace rxcal {

namespace {

using namespace rx::coefficients;

// The window's message boxes, as lines on standard error.
class ConsolePrompt final : public rx::Prompt {
public:
    // The text is printed as UTF-8 so non-ASCII messages come through intact.
    void message(const QString &text) override { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }
};

constexpr qint64 maxPointTableBytes = 64 * 1024;

int usageError(const QString &what)
{
    std::fprintf(stderr, "rxcal: calibrate: %s\n", what.toUtf8().constData());
    return Usage;
}

// Prints name<TAB>value lines, with numbers in up to ten significant digits. The gain-shift lines
// appear only when a gain shift was found and the coefficient lines only when a result was
// accepted; the coefficient K3 is printed under the label coefficient9.
void printResults(const ComputeAndWrite &run)
{
    const auto field = [](const char *name, const QString &value) {
        printOut(QStringLiteral("%1\t%2").arg(QLatin1String(name), value));
    };
    const auto number = [](double v) { return QString::number(v, 'g', 10); };
    field("ChipID", run.ChipID());
    if (run.gainShift()) {
        field("gain-shift", QString::number(run.gainShift()->n));
        field("fine-gain", number(run.gainShift()->S));
        field("digital-offset", number(run.gainShift()->OFF));
    }
    if (const auto &a = run.accepted()) {
        const CompensationCoefficients &c = a->coefficients;
        field("offset", number(c.offset));
        field("CT1", number(c.CT1));
        field("CT2", number(c.CT2));
        field("gain", number(c.gain));
        field("STC1", number(c.STC1));
        field("STC2", number(c.STC2));
        field("KS", number(c.KS));
        field("coefficient9", number(c.K3));
        field("output-offset", QString::number(a->outputOffsetByte));
        field("largest-residual", number(a->largestResidual));
    }
}

int calibrate(Session &s)
{
    // Both default on; the options may stand before or after the file, and any other argument that
    // starts with "--" is refused, so such a file name cannot be given.
    bool burn = true;
    bool keepRecord = true;
    QStringList files;
    for (const QString &arg : s.args) {
        if (arg == QLatin1String("--no-burn"))
            burn = false;
        else if (arg == QLatin1String("--no-record"))
            keepRecord = false;
        else if (arg.startsWith(QLatin1String("--")))
            return usageError(QStringLiteral("unknown option %1").arg(arg));
        else
            files << arg;
    }
    if (files.size() != 1)
        return usageError(QStringLiteral("takes one point table FILE (rxcal calibrate --help)"));

    // A point table is a few hundred bytes; a device, a pipe or a huge file
    // is a wrong argument and would be read without end.
    const QFileInfo info(files.first());
    if (!info.exists())
        return usageError(QStringLiteral("%1: no such file").arg(files.first()));
    if (!info.isFile())
        return usageError(QStringLiteral("%1: not a regular file").arg(files.first()));
    if (info.size() > maxPointTableBytes)
        return usageError(QStringLiteral("%1: %2 bytes is too large for a point table (at most %3)")
                              .arg(files.first())
                              .arg(info.size())
                              .arg(maxPointTableBytes));
    QFile in(files.first());
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return usageError(QStringLiteral("cannot read %1").arg(files.first()));
    // Read no more than the limit, should the file have grown since.
    const QByteArray text = in.read(maxPointTableBytes + 1);
    // Asking for one byte past the limit shows whether the file is now larger: a 65537-byte read
    // means it grew beyond 64 KiB after the size check.
    if (text.size() > maxPointTableBytes)
        return usageError(QStringLiteral("%1: too large for a point table").arg(files.first()));
    const PointTableParse parsed = parsePointTableFile(QString::fromUtf8(text));
    if (!parsed.file)
        return usageError(QStringLiteral("%1: %2").arg(files.first(), parsed.error));

    // The record goes where the program keeps it; a database that cannot be
    // opened stops the run before the board is touched.
    rx::records::RecordStore store;
    // With --no-record the store is never opened and ComputeAndWrite gets a null store below.
    if (keepRecord) {
        rx::records::RecordStoreSettings settings(rx::programFolder(*s.profile));
        if (!rx::records::RecordStore::succeeded(store.open(settings))) {
            std::fprintf(stderr,
                         "rxcal: the record database %s cannot be opened (%s); "
                         "--no-record calibrates without keeping a record\n",
                         qPrintable(rx::records::RecordStore::databasePath(settings.programFolder())),
                         qPrintable(store.lastError()));
            return Failure;
        }
    }
    if (!s.connect())
        return Failure;

    rx::chip::RamImage image(*s.profile);
    rx::chip::OwiAccess owi(*s.link, image);
    ConsoleView view(s.status);
    // The option page is attached to the view over the same register image that owi reads and
    // writes.
    rx::workflow::optionpage::attachTo(view, owi.image());
    ConsolePrompt prompt;
    Vexa001Library library;
    ComputeAndWrite computeAndWrite(owi, library, view, prompt, keepRecord ? &store : nullptr);
    // With --no-burn the coefficients stay in the working registers and the chip stays active.
    computeAndWrite.setBurnEnabled(burn);
    FileCalibration calibration(owi, view, computeAndWrite);

    const FileCalibration::Result result = calibration.run(*parsed.file);
    switch (result) {
    // Nothing was written on this path, so there are no results to print.
    case FileCalibration::Result::ReadFailed:
        std::fprintf(stderr, "rxcal: the chip's configuration could not be read; nothing was written\n");
        return Failure;
    case FileCalibration::Result::CalibrationFailed: return Failure;
    // The results are printed here as well, so the computed values are shown even though not every
    // register write was answered.
    case FileCalibration::Result::NotWritten:
        printResults(computeAndWrite);
        std::fprintf(stderr, "rxcal: a register write was answered Err; the coefficients are not all written "
                             "and nothing was burned\n");
        return Failure;
    case FileCalibration::Result::NotBurned:
    case FileCalibration::Result::Done: break;
    }
    printResults(computeAndWrite);
    // The failure that decides the outcome is the last line.
    if (result == FileCalibration::Result::NotBurned && burn) {
        std::fprintf(stderr, "rxcal: the coefficients are written but the EEPROM burn did not finish\n");
        return Failure;
    }
    // Checked last: a board may already be burned and released when the record turns out not to be
    // stored.
    if (keepRecord && !computeAndWrite.recordStored()) {
        std::fprintf(stderr, "rxcal: the calibration record was not stored (%s)%s\n", qPrintable(store.lastError()),
                     burn ? "; the board is burned and released" : "");
        return Failure;
    }
    return Success;
}

// Builds the help text once and keeps it in a static byte array, so the returned pointer stays
// valid for the whole program. Each newline is followed by four spaces, which indents every later
// line of the summary, including the point table format, under the command.
const char *calibrateSummary()
{
    static const QByteArray text =
        QString(
            QStringLiteral("compute-and-write from a saved point table FILE; burns the EEPROM\n")
            + QStringLiteral("The board must be powered in the target's output mode, with the channel settings\n"
                             "the readings were taken with. calibrate activates the chip, reads its configuration,\n"
                             "computes and writes the coefficients, stores the calibration record under the chip's\n"
                             "identity in the program's record database and burns the EEPROM, which releases the\n"
                             "chip. It prints the identity and the coefficients; exit 0 when the board is done.\n"
                             "  --no-burn    leave the coefficients in the working registers only (chip stays active)\n"
                             "  --no-record  keep no calibration record\n")
            + pointTableFileFormat())
            .replace(QLatin1Char('\n'), QStringLiteral("\n    "))
            .toUtf8();
    return text.constData();
}

} // namespace

// The summary is built while this registration is initialised, before main runs.
const CommandRegistration calibrateCommands{
    {60, "calibrate", "calibrate [--no-burn] [--no-record] FILE", calibrateSummary(),
     [](Session &s) { return calibrate(s); }},
};

} // namespace rxcal
