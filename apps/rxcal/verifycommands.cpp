// verify: the verification after calibration from the command line — the
// board's output read through the adapter's meter at each reference point,
// the errors in % of span, the verdict, and the table as CSV and the
// certificate as PDF; kept in the record database under the chip's identity.

#include "cli.h"

#include "common/programfolder.h"
#include "common/version.h"
#include "controller/controlleraddress.h"
#include "controller/pressurecontroller.h"
#include "link/commands.h"
#include "production/references.h"
#include "records/recordstore.h"
#include "records/recordstoresettings.h"
#include "verification/certificate.h"
#include "verification/csvexport.h"
#include "verification/verificationrun.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace rxcal {

namespace {

using namespace rx::verification;

// Runs the verification after calibration from the command line and keeps its result. run parses
// the options, opens the record database when recording, and connects. Given --controller, it
// opens a SCPI line, a pressure controller and a ControllerPressure over it; without one,
// references are typed on standard input. VerificationRun asks the chosen ReferenceSource at each
// point of the plan, and all points taken are printed. Only a Recorded outcome goes on to the
// verdict, CSV, PDF and database record, and the exit is Success only when the verdict passes and
// every requested output was written. usageError prints its message and returns Usage.
int usageError(const QString &message)
{
    std::fprintf(stderr, "rxcal: %s\n", qPrintable(message));
    return Usage;
}

// Filled by parse. The defaults are a current target on 4–20, tolerance 0.05 % of span, recording
// on and 120000 ms per controller point.
struct VerifyOptions {
    QString id;
    bool voltage = false;
    OutputRange range{4.0, 20.0};
    PointPlan plan;
    double tolerance = 0.05;
    QString csv, pdf;
    bool record = true;
    QString operatorName, benchName;
    QString controller; // DEVICE|PORT|HOST:PORT of a pressure controller
    // Bounds each controller point; it is handed to ControllerPressure together with the clock.
    int controllerTimeoutMs = 120000;
};

// "--name VALUE" pairs and flags; false with a message for anything else.
bool parse(QStringList args, VerifyOptions &o, QString &problem)
{
    // Parses a whole text as a double and sets problem when it fails; each caller below then puts
    // its own message over it.
    auto number = [&problem](const QString &name, const QString &text, double &out) {
        bool ok = false;
        out = text.toDouble(&ok);
        if (!ok)
            problem = QStringLiteral("%1 takes a number, not \"%2\"").arg(name, text);
        return ok;
    };
    while (!args.isEmpty()) {
        const QString opt = args.takeFirst();
        // These two flags take no value, so they are checked before a value is taken. Every other
        // option consumes the next argument, which makes a trailing "--foo" report "needs a value"
        // rather than "unknown option".
        if (opt == QLatin1String("--hysteresis")) {
            o.plan.hysteresis = true;
            continue;
        }
        if (opt == QLatin1String("--no-record")) {
            o.record = false;
            continue;
        }
        if (args.isEmpty()) {
            problem = QStringLiteral("%1 needs a value").arg(opt);
            return false;
        }
        const QString value = args.takeFirst();
        double v = 0;
        if (opt == QLatin1String("--id")) {
            o.id = value;
        } else if (opt == QLatin1String("--target")) {
            if (value != QLatin1String("current") && value != QLatin1String("voltage")) {
                problem = QStringLiteral("--target takes current or voltage");
                return false;
            }
            o.voltage = value == QLatin1String("voltage");
            // Order matters: "--target voltage" replaces the range with 0–5 when it is seen. A
            // --range given after it is kept, but one given before it is overwritten.
            if (o.voltage)
                o.range = {0.0, 5.0};
        } else if (opt == QLatin1String("--range")) {
            const QStringList ends = value.split(u',');
            double low = 0, high = 0;
            // "4,20" gives low 4 and high 20. "20,4", "5,5" and a bare "4" all fail.
            if (ends.size() != 2 || !number(opt, ends[0], low) || !number(opt, ends[1], high) || high <= low) {
                problem = QStringLiteral("--range takes LOW,HIGH with LOW below HIGH");
                return false;
            }
            o.range = {low, high};
        } else if (opt == QLatin1String("--points")) {
            // The cast check refuses fractions: "5" passes, while "5.5" and "1" fail.
            if (!number(opt, value, v) || v < 2 || v > 21 || v != static_cast<int>(v)) {
                problem = QStringLiteral("--points takes a whole number from 2 to 21");
                return false;
            }
            o.plan.count = static_cast<int>(v);
        } else if (opt == QLatin1String("--tolerance")) {
            if (!number(opt, value, v) || v <= 0) {
                problem = QStringLiteral("--tolerance takes a positive number (%% of span)");
                return false;
            }
            o.tolerance = v;
        } else if (opt == QLatin1String("--csv")) {
            o.csv = value;
        } else if (opt == QLatin1String("--pdf")) {
            o.pdf = value;
        } else if (opt == QLatin1String("--controller")) {
            // The address is checked here so that a malformed one is a usage error before anything
            // connects; run parses the same text again.
            if (!rx::controller::parseControllerAddress(value, &problem))
                return false;
            o.controller = value;
        } else if (opt == QLatin1String("--controller-timeout")) {
            if (!number(opt, value, v) || v < 1000) {
                problem = QStringLiteral("--controller-timeout takes milliseconds, at least 1000");
                return false;
            }
            // Truncated to whole milliseconds, so "1500.7" becomes 1500.
            o.controllerTimeoutMs = static_cast<int>(v);
        } else if (opt == QLatin1String("--operator")) {
            o.operatorName = value;
        } else if (opt == QLatin1String("--bench")) {
            o.benchName = value;
        } else {
            problem = QStringLiteral("unknown option %1").arg(opt);
            return false;
        }
    }
    // The id is required only when recording. With --no-record and no id, the certificate's chip
    // id stays empty.
    if (o.record && o.id.isEmpty()) {
        problem = QStringLiteral("--id names the chip the verification is kept under (or --no-record)");
        return false;
    }
    return true;
}

// The operator brings the bench to each point and types the reference in %
// of the range; an empty line takes the nominal point, end of input ends the run.
ReferenceSource typedReferences(QTextStream &in)
{
    // The lambda keeps a reference to in, so the stream must outlive the returned source, as it
    // does in run. The result is a fraction of the range: Enter gives step.fraction and "49.8"
    // gives 0.498. A text that is no number returns nullopt, just as end of input does.
    return [&in](const PointPlan::Step &step) -> std::optional<double> {
        std::fprintf(stderr,
                     "apply %.1f %% of the range (%s), then type the reference in %% of the range "
                     "(Enter for %.1f): ",
                     step.fraction * 100.0, step.direction == Direction::Rising ? "rising" : "falling",
                     step.fraction * 100.0);
        // The prompt goes to standard error and is flushed before the blocking read, because
        // standard output carries only the result table.
        std::fflush(stderr);
        const QString line = in.readLine();
        if (line.isNull())
            return std::nullopt;
        if (line.trimmed().isEmpty())
            return step.fraction;
        bool ok = false;
        const double percent = line.trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return percent / 100.0;
    };
}

// The controller sets each point (in % of the range), waits until it
// reports stable within the bound, and its measured pressure is the reference.
ReferenceSource controlledReferences(rx::production::ControllerPressure &pressure)
{
    // Captures pressure by reference; run's unique_ptr keeps it alive for the whole takeAll.
    return [&pressure](const PointPlan::Step &step) -> std::optional<double> {
        std::fprintf(stderr, "setting %.1f %% of the range (%s)...\n", step.fraction * 100.0,
                     step.direction == Direction::Rising ? "rising" : "falling");
        const auto at = pressure.bringTo(step.fraction);
        // On failure the controller's reason is printed and the empty optional is returned, which
        // the run treats as a missing reference.
        if (!at)
            std::fprintf(stderr, "rxcal: %s\n", qPrintable(pressure.problem()));
        return at;
    };
}

int run(Session &s)
{
    VerifyOptions o;
    QString problem;
    if (!parse(s.args, o, problem))
        return usageError(problem);

    // Opened only when recording; with --no-record it stays unopened and is never used.
    rx::records::RecordStore store;
    if (o.record) {
        rx::records::RecordStoreSettings settings(rx::programFolder(*s.profile));
        // The database is opened before connecting, so a database problem fails before the link is
        // used.
        if (!rx::records::RecordStore::succeeded(store.open(settings))) {
            std::fprintf(stderr, "rxcal: the record database cannot be opened (%s); --no-record verifies without it\n",
                         qPrintable(store.lastError()));
            return Failure;
        }
    }
    if (!s.connect())
        return Failure;

    // Each object is built on the one declared before it, so the reverse destruction of these
    // locals releases pressure, then controller, then line.
    std::unique_ptr<rx::controller::ScpiTransport> line;
    std::unique_ptr<rx::controller::PressureController> controller;
    std::unique_ptr<rx::production::ControllerPressure> pressure;
    if (!o.controller.isEmpty()) {
        QString why;
        // Dereferenced without a check because parse already accepted this same text.
        line = rx::controller::openController(*rx::controller::parseControllerAddress(o.controller), s.clock, &why);
        if (!line) {
            std::fprintf(stderr, "rxcal: the controller %s cannot be reached: %s\n", qPrintable(o.controller),
                         qPrintable(why));
            return Failure;
        }
        controller = std::make_unique<rx::controller::PressureController>(*line);
        pressure = std::make_unique<rx::production::ControllerPressure>(*controller, s.clock, o.controllerTimeoutMs, 0);
    }

    const MeterTarget target = o.voltage ? MeterTarget::voltage(o.range) : MeterTarget::current(o.range);
    VerificationRun verification(*s.link, s.clock, target, Stability{}, o.tolerance);
    QTextStream in(stdin);
    // A controller, when given, takes precedence; standard input is read only without one.
    const ReferenceSource reference = pressure ? controlledReferences(*pressure) : typedReferences(in);
    const auto outcome = verification.takeAll(o.plan, reference);
    const QString unit = o.voltage ? QStringLiteral("V") : QStringLiteral("mA");
    const std::vector<Point> points = verification.points();
    // One line per point: the reference in percent with one decimal, then ideal, reading and error
    // with four. A fraction of 0.25 prints as 25.0.
    for (const Point &p : points) {
        printOut(QStringLiteral("%1\t%2\t%3\t%4")
                     .arg(p.fraction * 100.0, 0, 'f', 1)
                     .arg(p.ideal, 0, 'f', 4)
                     .arg(p.reading, 0, 'f', 4)
                     .arg(p.errorPercent, 0, 'f', 4));
    }
    // Points taken so far have already been printed by this stage. No CSV, PDF or record is
    // written here.
    if (outcome != VerificationRun::Outcome::Recorded) {
        std::fprintf(stderr, "rxcal: %s\n", qPrintable(verification.lastProblem()));
        return Failure; // nothing is kept as passed
    }
    const Summary summary = verification.summary();
    printOut(QStringLiteral("largest error %1 %% of span: %2")
                 .arg(summary.largestErrorPercent, 0, 'f', 4)
                 .arg(summary.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL")));

    // Asked once and reused by both the certificate and the record.
    const QString adapter = s.link->Comm_Send(rx::cmd::Ver, 400);
    const QString program = s.profile->displayName + QLatin1Char(' ') + QString::fromLatin1(rx::projectVersion);
    // Each failed output clears written without stopping the ones after it, so a bad CSV path
    // still lets the PDF and the record be written.
    bool written = true;
    if (!o.csv.isEmpty()) {
        QFile csv(o.csv);
        written = csv.open(QIODevice::WriteOnly | QIODevice::Truncate) && csv.write(tableCsv(points, unit)) >= 0;
        if (!written)
            std::fprintf(stderr, "rxcal: cannot write %s\n", qPrintable(o.csv));
    }
    if (!o.pdf.isEmpty()) {
        CertificateData d;
        d.boardName = s.profile->displayName;
        d.chipId = o.id;
        // The certificate takes local time, while the record below takes UTC.
        d.takenAt = QDateTime::currentDateTime();
        d.program = program;
        d.adapterVersion = adapter;
        // Current over 4,20 gives "4-20mA", and voltage over 0,5 gives "0-5V".
        d.target = QStringLiteral("%1-%2%3").arg(o.range.low).arg(o.range.high).arg(unit);
        d.unit = unit;
        d.points = points;
        d.summary = summary;
        d.tolerancePercent = o.tolerance;
        d.operatorName = o.operatorName;
        d.benchName = o.benchName;
        if (!writeCertificatePdf(o.pdf, d)) {
            std::fprintf(stderr, "rxcal: cannot write %s\n", qPrintable(o.pdf));
            written = false;
        }
    }
    if (o.record) {
        rx::records::VerificationRecord r;
        r.chipId = o.id;
        r.takenAt = QDateTime::currentDateTimeUtc();
        // The record keeps the name and version apart, where the certificate joins them into one
        // program string.
        r.program = s.profile->displayName;
        r.programVersion = QString::fromLatin1(rx::projectVersion);
        r.adapterVersion = adapter;
        r.target = o.voltage ? QStringLiteral("voltage") : QStringLiteral("current");
        r.rangeLow = o.range.low;
        r.rangeHigh = o.range.high;
        r.tolerancePercent = o.tolerance;
        // The same CSV text that --csv writes, kept as the record's point list.
        r.points = QString::fromUtf8(tableCsv(points, unit));
        r.largestErrorPercent = summary.largestErrorPercent;
        r.hysteresisPercent = summary.hysteresisPercent;
        r.passed = summary.passed;
        if (!store.storeVerification(r)) {
            std::fprintf(stderr, "rxcal: the verification could not be kept: %s\n", qPrintable(store.lastError()));
            written = false;
        }
    }
    // A failing verdict still writes its CSV, PDF and record (with passed false) but exits
    // Failure. A passing one also exits Failure if any requested output could not be written.
    return summary.passed && written ? Success : Failure;
}

} // namespace

// Registers verify with its usage line and help text; the lambda passes the session to run.
const CommandRegistration verifyCommands{
    {60, "verify", "verify --id CHIPID [options]",
     "verification after calibration: at each point (default 0 25 50 75 100 % of the range) type the reference "
     "in % of the range on standard input (Enter takes the nominal point; end of input ends the run), the output "
     "is read through the adapter's meter until steady; prints REF% IDEAL READING ERROR% per point and the verdict. "
     "With --controller DEVICE|PORT|HOST:PORT a SCPI pressure controller sets each point and its measured "
     "pressure (in % of the range) is the reference; --controller-timeout MS bounds each point (120000). "
     "Options: --target current|voltage, --range LOW,HIGH (4,20 mA; 0,5 V), --points N, --hysteresis, "
     "--tolerance PCT (0.05), --csv FILE, --pdf FILE, --operator NAME, --bench NAME, --no-record. Kept in the "
     "record database under --id. Exit 0 only on a passing verdict",
     [](Session &s) { return run(s); }},
};

} // namespace rxcal
