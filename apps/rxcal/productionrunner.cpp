// rxcal run: the unattended production run on this process's adapter, and
// several benches' runs as child processes.

#include "productionrunner.h"

#include "chamber/temperaturechamber.h"
#include "coefficients/vexa001library.h"
#include "common/programfolder.h"
#include "common/version.h"
#include "controller/controlleraddress.h"
#include "controller/pressurecontroller.h"
#include "controller/scpitransport.h"
#include "production/productionrun.h"
#include "production/recipe.h"
#include "production/references.h"
#include "production/runlog.h"
#include "production/runtimebook.h"
#include "records/recordstore.h"
#include "records/recordstoresettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <memory>

namespace rxcal {

namespace {

using namespace rx::production;

// Rounds to the nearest second, then writes minutes and seconds as two digits each: 61499 ms gives
// (61499 + 500) / 1000 = 61 s, shown as "01:01"; past 99 minutes the minute field simply grows
// wider.
QString minutes(qint64 ms)
{
    const qint64 s = (ms + 500) / 1000;
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Writes "[elapsed, about X left] stage: detail" on standard error; the estimate appears only when
// remainingMs holds a value, and the flush puts each line out at once.
void progressLine(const RunProgress &p)
{
    const QString eta = p.remainingMs ? QStringLiteral(", about %1 left").arg(minutes(*p.remainingMs)) : QString();
    const QString what = p.detail.isEmpty() ? stageName(p.stage) : stageName(p.stage) + QStringLiteral(": ") + p.detail;
    std::fprintf(stderr, "[%s%s] %s\n", qPrintable(minutes(p.elapsedMs)), qPrintable(eta), qPrintable(what));
    std::fflush(stderr);
}

// An instrument's line, or nothing with the reason on standard error.
std::unique_ptr<rx::controller::ScpiTransport> openInstrument(const QString &what, const QString &address,
                                                              rx::Clock &clock)
{
    // The address is parsed first; when parsing fails no line is opened, and either step leaves
    // its reason in why, which the message then shows.
    QString why;
    const auto parsed = rx::controller::parseControllerAddress(address, &why);
    std::unique_ptr<rx::controller::ScpiTransport> line;
    if (parsed)
        line = rx::controller::openController(*parsed, clock, &why);
    if (!line)
        std::fprintf(stderr, "rxcal: the %s %s cannot be reached: %s\n", qPrintable(what), qPrintable(address),
                     qPrintable(why));
    return line;
}

// Copies a run record into the record store's form, turning the reached stage and the board state
// into text.
rx::records::RunEntry entryOf(const RunRecord &r)
{
    rx::records::RunEntry e;
    e.chipId = r.chipId;
    e.recipe = r.recipe;
    e.startedAt = r.startedAt;
    e.finishedAt = r.finishedAt;
    e.reached = stageName(r.reached);
    e.passed = r.passed;
    e.board = boardStateText(r.board);
    e.reason = r.reason;
    return e;
}

} // namespace

// Order matters throughout: overrides and checks, the log, the record database, the adapter, then
// the instruments, so each failure is logged and stops the run before the board is touched
// further.
int runOneRecipe(Session &s, Recipe recipe, const RunOverrides &overrides)
{
    // Overrides are applied before the chamber check, so --chamber can satisfy a recipe that has
    // several temperatures.
    if (!overrides.controller.isEmpty())
        recipe.controller = overrides.controller;
    if (!overrides.chamber.isEmpty())
        recipe.chamber = overrides.chamber;
    // More than one temperature needs a chamber; a single temperature runs at the bench's own
    // temperature.
    if (recipe.temperatures.size() > 1 && recipe.chamber.isEmpty()) {
        std::fprintf(stderr, "rxcal: %d temperatures need a chamber ([chamber] address or --chamber)\n",
                     static_cast<int>(recipe.temperatures.size()));
        return Usage;
    }
    // The recipe's profile replaces whatever --profile chose.
    s.profile = rx::ProgramProfile::byId(recipe.profile);
    if (!s.profile) {
        std::fprintf(stderr, "rxcal: no program profile %s\n", qPrintable(recipe.profile));
        return Usage;
    }
    // The recipe's adapter is used only when neither --port nor --device was given; a recipe port
    // of 0 with no device leads to the port search.
    if (s.device.isEmpty() && s.port == 0) {
        s.device = recipe.device;
        s.port = recipe.port;
    }

    // The log first, so that everything after it is in it.
    const QDateTime started = QDateTime::currentDateTime();
    if (!QDir().mkpath(recipe.logs)) {
        std::fprintf(stderr, "rxcal: the log folder %s cannot be made\n", qPrintable(recipe.logs));
        return Failure;
    }
    // The name is the recipe file's base name, a dash and the start time down to milliseconds, so
    // two runs of one recipe in the same second still get separate files.
    const QString logPath = QDir(recipe.logs)
                                .filePath(QStringLiteral("%1-%2.log")
                                              .arg(QFileInfo(recipe.path).completeBaseName(),
                                                   started.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
    QFile logFile(logPath);
    if (!logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        std::fprintf(stderr, "rxcal: cannot write the log %s\n", qPrintable(logPath));
        return Failure;
    }
    // The time book wraps the system clock; the log, the link and the instruments are all built on
    // it, so the run's time can be split into its parts below.
    RunTimeBook book(s.clock);
    RunLog log(&logFile, book);
    // Only lines containing " failed " or " message " are echoed to the terminal; all lines still
    // go to the log file.
    log.setListener([](const QString &line) {
        // Failures and the result reach the terminal as they happen.
        if (line.contains(QLatin1String(" failed ")) || line.contains(QLatin1String(" message ")))
            std::fprintf(stderr, "%s\n", qPrintable(line));
    });
    std::fprintf(stderr, "rxcal: log %s\n", qPrintable(logPath));
    log.line(QStringLiteral("start"),
             QStringLiteral("rxcal %1, recipe %2")
                 .arg(QString::fromLatin1(rx::projectVersion), QFileInfo(recipe.path).absoluteFilePath()));

    // The records before the board is touched: a database that cannot be
    // opened stops the run here.
    rx::records::RecordStore store;
    // The database lives in the profile's program folder.
    rx::records::RecordStoreSettings settings(rx::programFolder(*s.profile));
    if (!rx::records::RecordStore::succeeded(store.open(settings))) {
        const QString why =
            QStringLiteral("the record database %1 cannot be opened (%2)")
                .arg(rx::records::RecordStore::databasePath(settings.programFolder()), store.lastError());
        log.line(QStringLiteral("failed"), why);
        std::fprintf(stderr, "rxcal: %s\n", qPrintable(why));
        return Failure;
    }

    // Must be set before connect, because Session::connect builds the link on clockOverride.
    s.clockOverride = &book;
    if (!s.connect()) {
        log.line(QStringLiteral("failed"), QStringLiteral("no adapter answered"));
        return Failure;
    }
    // The instrument lines run on the same time book as the link.
    auto controllerLine = openInstrument(QStringLiteral("pressure controller"), recipe.controller, book);
    if (!controllerLine) {
        log.line(QStringLiteral("failed"),
                 QStringLiteral("the pressure controller %1 cannot be reached").arg(recipe.controller));
        return Failure;
    }
    log.attachTo(*controllerLine, QStringLiteral("controller"));
    rx::controller::PressureController controller(*controllerLine);
    ControllerPressure pressure(controller, book, recipe.controllerTimeoutMs, recipe.settleMs);
    RoomTemperature room;
    // Room temperature is the reference unless a chamber address is set, in which case the chamber
    // reference replaces it.
    TemperatureReference *temperature = &room;
    // Declared here so they outlive the production run; being destroyed in reverse order, the
    // chamber reference goes before the chamber and the chamber before its line.
    std::unique_ptr<rx::controller::ScpiTransport> chamberLine;
    std::unique_ptr<rx::chamber::TemperatureChamber> chamber;
    std::unique_ptr<ChamberTemperature> chamberTemperature;
    if (!recipe.chamber.isEmpty()) {
        chamberLine = openInstrument(QStringLiteral("chamber"), recipe.chamber, book);
        if (!chamberLine) {
            log.line(QStringLiteral("failed"), QStringLiteral("the chamber %1 cannot be reached").arg(recipe.chamber));
            return Failure;
        }
        log.attachTo(*chamberLine, QStringLiteral("chamber"));
        chamber = std::make_unique<rx::chamber::TemperatureChamber>(*chamberLine);
        chamberTemperature = std::make_unique<ChamberTemperature>(*chamber, book, recipe.chamberTimeoutMs);
        temperature = chamberTemperature.get();
    }

    rx::coefficients::Vexa001Library library;
    RunServices services(*s.link, book, pressure, *temperature, library, log);
    services.records = &store;
    // Both store callbacks return whether the record was kept and, when it was not, pass the
    // store's last error back through why.
    services.storeVerification = [&store](const rx::records::VerificationRecord &r, QString *why) {
        const bool kept = store.storeVerification(r);
        if (!kept)
            *why = store.lastError();
        return kept;
    };
    services.storeRunRecord = [&store](const RunRecord &r, QString *why) {
        const bool kept = store.storeRun(entryOf(r));
        if (!kept)
            *why = store.lastError();
        return kept;
    };
    services.progress = progressLine;
    services.programName = s.profile->displayName;
    services.programVersion = QString::fromLatin1(rx::projectVersion);
    services.program = s.profile->displayName + QLatin1Char(' ') + services.programVersion;
    services.timeBook = &book;

    ProductionRun production(recipe, services);
    // The production run performs all of its stages through the services; the record it returns
    // decides the result line and the exit status.
    const RunResult result = production.run();
    const RunRecord &r = result.record;

    // Whatever the three measured parts do not cover is shown as "other": wall 600 s with pauses
    // 300, exchanges 200 and instruments 80 leaves 20 s.
    const qint64 accounted = result.pausesMs + result.exchangesMs + result.referencesMs;
    const QString time = QStringLiteral("wall %1 s = pauses %2 s + adapter exchanges %3 s + controller/chamber %4 s + "
                                        "other %5 s")
                             .arg(result.wallMs / 1000.0, 0, 'f', 1)
                             .arg(result.pausesMs / 1000.0, 0, 'f', 1)
                             .arg(result.exchangesMs / 1000.0, 0, 'f', 1)
                             .arg(result.referencesMs / 1000.0, 0, 'f', 1)
                             .arg((result.wallMs - accounted) / 1000.0, 0, 'f', 1);
    log.line(QStringLiteral("time"), time);
    std::fprintf(stderr, "rxcal: %s\n", qPrintable(time));
    // The PASS line gives the chip id, the largest error to four decimals and the certificate
    // path; the FAIL line gives the stage reached, the reason and the board state, with a
    // placeholder when no chip id was read.
    if (r.passed) {
        printOut(QStringLiteral("PASS %1 largest error %2 % of span; certificate %3")
                     .arg(r.chipId)
                     .arg(result.summary->largestErrorPercent, 0, 'f', 4)
                     .arg(result.certificatePath));
    } else {
        printOut(QStringLiteral("FAIL %1 at %2: %3; board: %4")
                     .arg(r.chipId.isEmpty() ? QStringLiteral("(no chip id)") : r.chipId, stageName(r.reached),
                          r.reason, boardStateText(r.board)));
    }
    // An incomplete log is reported on standard error but does not change the exit status.
    if (!logFile.flush() || !log.intact())
        std::fprintf(stderr, "rxcal: the log %s is incomplete\n", qPrintable(logPath));
    return r.passed ? Success : Failure;
}

namespace {

// One bench's run in a child process. Its progress lines reach the terminal
// prefixed with the bench, so several benches at once stay readable.
struct Child {
    QString recipe;
    QString prefix;
    std::unique_ptr<QProcess> process;
    // Start time on the shared timer of runRecipesAsChildren, used for the run's duration.
    qint64 startedMs = 0;
    QByteArray errors, output; // what came and is not yet a whole line / the result

    // Reads whatever both streams hold; each complete error line is printed with the bench prefix,
    // and a partial last line stays in errors until its newline arrives, while standard output is
    // only accumulated.
    void collect()
    {
        output += process->readAllStandardOutput();
        errors += process->readAllStandardError();
        for (qsizetype end; (end = errors.indexOf('\n')) >= 0; errors.remove(0, end + 1))
            std::fprintf(stderr, "%s %s\n", qPrintable(prefix), errors.left(end).constData());
        std::fflush(stderr);
    }
    bool running() const { return process->state() != QProcess::NotRunning; }
};

// Waits for the children, passing their progress on, until none runs.
void follow(std::vector<Child *> &children)
{
    // Each pass waits up to 50 ms on every child still running, then collects from all children,
    // finished ones included, so nothing they wrote is left unread; the loop ends after a pass
    // that finds none running.
    for (bool anyRunning = true; anyRunning;) {
        anyRunning = false;
        for (Child *c : children) {
            if (c->running()) {
                anyRunning = true;
                c->process->waitForReadyRead(50);
            }
            c->collect();
        }
    }
}

} // namespace

// Every child runs this same program with childOptions, then "run" and its recipe, and so takes
// the single-recipe path.
int runRecipesAsChildren(const QStringList &recipes, bool atOnce, const QStringList &childOptions)
{
    std::vector<std::unique_ptr<Child>> children;
    QElapsedTimer clock;
    clock.start();
    int worst = Success;
    // Waits for the child to end and reads its last output; a crash counts as Failure. The summary
    // is the last line of its standard output. Usage outranks Failure and Failure outranks
    // Success, so statuses 0, 1 and 2 give 2.
    const auto report = [&worst, &clock](Child &c) {
        c.process->waitForFinished(-1);
        c.collect();
        const int status = c.process->exitStatus() == QProcess::NormalExit ? c.process->exitCode() : Failure;
        const QString summary = QString::fromUtf8(c.output).trimmed().split(u'\n').last();
        printOut(QStringLiteral("%1: exit %2 after %3 s: %4")
                     .arg(c.recipe)
                     .arg(status)
                     .arg((clock.elapsed() - c.startedMs) / 1000.0, 0, 'f', 1)
                     .arg(summary.isEmpty() ? QStringLiteral("(no result line)") : summary));
        if (status == Usage)
            worst = Usage;
        else if (status != Success && worst == Success)
            worst = Failure;
    };
    std::vector<Child *> started;
    for (int i = 0; i < recipes.size(); ++i) {
        auto c = std::make_unique<Child>();
        c->recipe = recipes[i];
        // Benches are numbered from 1 in the order the recipes were given.
        c->prefix = QStringLiteral("[bench %1]").arg(i + 1);
        c->process = std::make_unique<QProcess>();
        c->startedMs = clock.elapsed();
        c->process->start(QCoreApplication::applicationFilePath(),
                          childOptions + QStringList{QStringLiteral("run"), recipes[i]});
        // A child that does not start within 10 s is reported, counts as Failure and is not
        // followed.
        if (!c->process->waitForStarted(10000)) {
            printOut(QStringLiteral("%1: could not start: %2").arg(recipes[i], c->process->errorString()));
            worst = Failure;
            continue;
        }
        children.push_back(std::move(c));
        // In parallel mode children are only gathered here; otherwise each is followed and
        // reported before the next one starts.
        if (atOnce) {
            started.push_back(children.back().get());
        } else {
            std::vector<Child *> one{children.back().get()};
            follow(one);
            report(*children.back());
        }
    }
    if (atOnce) {
        follow(started);
        // Reports come in start order, not in the order the children ended.
        for (Child *c : started)
            report(*c);
    }
    // The count includes recipes whose child could not be started.
    printOut(QStringLiteral("%1 run(s) in %2 s").arg(recipes.size()).arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    return worst;
}

} // namespace rxcal
