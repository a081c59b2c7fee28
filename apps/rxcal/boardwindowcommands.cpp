// The board windows' operations for bench scripts: board read-all,
// write-all, dac-cal and output, run by the same operations as the RX-40M
// window (--profile rx40m) or the RX-9K window (--profile rx9kw).

#include "cli.h"
#include "consoleview.h"

#include "board/boardaccess.h"
#include "chip/owiaccess.h"
#include "chip/ramimage.h"
#include "rx40m/rx40mcontrols.h"
#include "rx40m/rx40moperations.h"
#include "rx9k/rx9kcontrols.h"
#include "rx9k/rx9koperations.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <map>
#include <memory>

namespace rxcal {

namespace {

int usageError(const QString &message)
{
    std::fprintf(stderr, "rxcal: %s\n", qPrintable(message));
    return Usage;
}

// first and second are the calibration's two readings; lowCode and highCode are the table's texts
// at the DAC low and high items after the run. All four are filled even when succeeded is false.
struct DacOutcome {
    QString first, second, lowCode, highCode;
    bool succeeded = false;
};

// One board window without a window, over the command line's link. Its
// table is printed and read as "KEY<TAB>LABEL<TAB>VALUE" lines.
class BoardWindowCli {
public:
    // view_ is built first, then image_, owi_ and board_ in the order each needs the one before
    // it.
    explicit BoardWindowCli(Session &s, const rx::control::Catalogue &names)
        : view_(s.status, names), image_(*s.profile), owi_(*s.link, image_), board_(owi_)
    {
    }
    virtual ~BoardWindowCli() = default;

    virtual bool adapterReady() = 0;
    virtual bool readAll() = 0;
    virtual bool hasReadAll() = 0;
    virtual void printTable() = 0;
    // False (with the reason) for a key that is no item write all sends.
    virtual bool take(const QString &key, const QString &value, QString &problem) = 0;
    virtual bool writeAll() = 0;
    virtual DacOutcome dacCalibration() = 0;
    // The fixed output's code, or nothing when it was not driven.
    virtual std::optional<QString> output(bool high) = 0;

protected:
    // Called from a derived class's member initialiser, after this base and its members are built,
    // so view_, board_ and the three calibration values exist when the session takes them.
    rx::boardwindow::BoardSession session(Session &s, int typeCode, std::function<QString(int)> itemName)
    {
        return {view_, board_, *s.link, s.clock, {slope_, offset_, highReading_}, {}, typeCode, std::move(itemName)};
    }

    ConsoleView view_;
    rx::chip::RamImage image_;
    rx::chip::OwiAccess owi_;
    rx::board::BoardAccess board_;
    // Every command run builds a fresh object, so these calibration values start at zero each
    // time.
    double slope_ = 0.0, offset_ = 0.0, highReading_ = 0.0;
};

class Rx40mCli final : public BoardWindowCli {
public:
    explicit Rx40mCli(Session &s)
        : BoardWindowCli(s, rx::rx40m::control::catalogue()),
          ops_(session(s, s.profile->rx40mTypeCode, &rx::rx40m::DataTable::itemName))
    {
        // Write all starts disabled; Rx9kCli::hasReadAll reports true only once its operations
        // enable that control again.
        ops_.table().fillLists();
        view_.setControlEnabled(rx::rx40m::control::Command_rx9k_wr, false);
    }

    bool adapterReady() override { return ops_.adapter().Command_vx17_Click(); }
    bool readAll() override { return ops_.transfer().Command_rx9k_rd_Click(); }
    bool hasReadAll() override { return ops_.acquisition().hasReadAll(); }
    void printTable() override
    {
        // Address 0 is listed with every item write all sends, in ascending order. The label is
        // cut before its first '('; with no '(' indexOf gives -1 and left(-1) keeps the whole
        // name.
        std::vector<int> addresses{0};
        for (int a : rx::rx40m::TableTransfer::writtenItems())
            addresses.push_back(a);
        std::sort(addresses.begin(), addresses.end());
        for (int a : addresses) {
            const QString name = rx::rx40m::DataTable::itemName(a);
            printOut(QStringLiteral("%1\t%2\t%3").arg(a).arg(name.left(name.indexOf(u'(')), ops_.table().text(a)));
        }
    }
    bool take(const QString &key, const QString &value, QString &problem) override
    {
        bool ok = false;
        const int address = key.toInt(&ok);
        if (ok && address == 0)
            return true; // write all stores the RX-40M type code there
        const auto written = rx::rx40m::TableTransfer::writtenItems();
        // A key that is not a number, or not among the written items, is refused, so a table file
        // can only change items that write all really sends.
        if (!ok || std::find(written.begin(), written.end(), address) == written.end()) {
            problem = QStringLiteral("%1 is no item write all sends").arg(key);
            return false;
        }
        ops_.table().set(address, value);
        return true;
    }
    bool writeAll() override { return ops_.transfer().Command_rx9k_wr_Click(); }
    DacOutcome dacCalibration() override
    {
        const auto r = ops_.output().Command_rx9k_dacjz_Click();
        return {r.firstReading, r.secondReading, ops_.table().text(rx::rx40m::address::dacLow),
                ops_.table().text(rx::rx40m::address::dacHigh), r.succeeded};
    }
    std::optional<QString> output(bool high) override
    {
        // The stored DAC code is printed only when the output operation reports success.
        if (!(high ? ops_.output().Command_20maout_Click() : ops_.output().Command_4maout_Click()))
            return std::nullopt;
        return ops_.table().text(high ? rx::rx40m::address::dacHigh : rx::rx40m::address::dacLow);
    }

private:
    rx::rx40m::Rx40mOperations ops_;
};

class Rx9kCli final : public BoardWindowCli {
public:
    // The pseudo-key for the current source's list position, which printTable shows directly after
    // item 0.
    static inline const QString sourceKey = QStringLiteral("si");

    explicit Rx9kCli(Session &s)
        : BoardWindowCli(s, rx::rx9k::control::catalogue()), ops_(session(s, 0, &rx::rx9k::Rx9kTable::nameAtAddress))
    {
        ops_.table().fillLists();
        view_.setControlEnabled(rx::rx9k::control::Command_rx9k_wr, false);
    }

    bool adapterReady() override { return ops_.adapter().Command_vx17_Click(); }
    bool readAll() override { return ops_.transfer().Command_rx9k_rd_Click(); }
    bool hasReadAll() override { return view_.isControlEnabled(rx::rx9k::control::Command_rx9k_wr); }
    void printTable() override
    {
        for (const rx::rx9k::ItemRow &row : rx::rx9k::Rx9kTable::items()) {
            printOut(QStringLiteral("%1\t%2\t%3")
                         .arg(row.index)
                         .arg(QString::fromUtf8(row.caption), ops_.table().text(row.index)));
            // The current source row follows item 0 because it is packed with that item; write all
            // reads it back under the same key.
            if (row.index == 0)
                printOut(QStringLiteral("%1\t恒流源值\t%2").arg(sourceKey).arg(ops_.table().sourcePosition()));
        }
    }
    bool take(const QString &key, const QString &value, QString &problem) override
    {
        bool ok = false;
        if (key == sourceKey) {
            const int position = value.toInt(&ok);
            // The current source is given as a list position 0-15, not as a current; "16" or "x"
            // is refused before anything is set.
            if (!ok || position < 0 || position > 15) {
                problem = QStringLiteral("the current source is a list position 0-15, not %1").arg(value);
                return false;
            }
            ops_.table().setSourcePosition(position);
            return true;
        }
        const int index = key.toInt(&ok);
        // Keys are item indexes from 0 up to itemCount - 1; anything else, including a negative
        // number, is refused.
        if (!ok || index < 0 || index >= rx::rx9k::itemCount) {
            problem = QStringLiteral("%1 is no item of the RX-9K table (0-39 or si)").arg(key);
            return false;
        }
        ops_.table().set(index, value);
        return true;
    }
    bool writeAll() override { return ops_.transfer().Command_rx9k_wr_Click(); }
    DacOutcome dacCalibration() override
    {
        const auto r = ops_.output().Command_rx9k_dacjz_Click();
        return {r.firstReading, r.secondReading, ops_.table().text(rx::rx9k::item::dacLow),
                ops_.table().text(rx::rx9k::item::dacHigh), r.succeeded};
    }
    std::optional<QString> output(bool high) override
    {
        if (!(high ? ops_.output().Command_20maout_Click() : ops_.output().Command_4maout_Click()))
            return std::nullopt;
        return ops_.table().text(high ? rx::rx9k::item::dacHigh : rx::rx9k::item::dacLow);
    }

private:
    rx::rx9k::Rx9kOperations ops_;
};

// The read-all format back: key first, value last; blank lines and "#" comments skipped.
bool readTableFile(const QString &path, std::vector<std::pair<QString, QString>> &values, QString &problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        problem = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QTextStream in(&file);
    int lineNumber = 0;
    while (!in.atEnd()) {
        // Lines are trimmed before splitting, so leading spaces and trailing whitespace do not
        // count as fields.
        const QString line = in.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 2) {
            problem = QStringLiteral("%1:%2: expected KEY<TAB>LABEL<TAB>VALUE").arg(path).arg(lineNumber);
            return false;
        }
        values.emplace_back(fields.first().trimmed(), fields.last().trimmed());
    }
    return true;
}

// Checks the arguments fully, connects, picks the board window from the profile's family, makes
// sure the adapter answers and then runs one operation. Only dac-cal runs without a read all
// first; read-all prints the table even after a failed read, with a Failure exit code, while
// write-all and output stop when the read did not complete.
int run(Session &s)
{
    // With no arguments value(0) returns an empty string, which falls through to the usage message
    // below.
    const QString what = s.args.value(0);
    std::vector<std::pair<QString, QString>> fileValues;
    if (what == QLatin1String("write-all")) {
        if (s.args.size() != 2)
            return usageError(QStringLiteral("board write-all takes a file"));
        QString problem;
        if (!readTableFile(s.args[1], fileValues, problem))
            return usageError(problem);
    } else if (what == QLatin1String("output")) {
        if (s.args.size() != 2 || (s.args[1] != QLatin1String("4") && s.args[1] != QLatin1String("20")))
            return usageError(QStringLiteral("board output takes 4 or 20"));
    } else if ((what != QLatin1String("read-all") && what != QLatin1String("dac-cal")) || s.args.size() != 1) {
        return usageError(QStringLiteral("board takes read-all, write-all FILE, dac-cal or output 4|20"));
    }

    if (!s.connect())
        return Failure;
    std::unique_ptr<BoardWindowCli> board;
    // Any family other than Rx40m gets the RX-9K window.
    if (s.profile->boardFamily == rx::BoardFamily::Rx40m)
        board = std::make_unique<Rx40mCli>(s);
    else
        board = std::make_unique<Rx9kCli>(s);
    if (!board->adapterReady())
        return Failure;

    if (what == QLatin1String("dac-cal")) {
        const DacOutcome result = board->dacCalibration();
        // Both readings are printed before success is checked, so a failed calibration still shows
        // what was measured.
        printOut(QStringLiteral("I1\t") + result.first);
        printOut(QStringLiteral("I2\t") + result.second);
        if (!result.succeeded)
            return Failure;
        printOut(QStringLiteral("DA_L\t") + result.lowCode);
        printOut(QStringLiteral("DA_H\t") + result.highCode);
        return Success;
    }

    const bool readAll = board->readAll();
    if (what == QLatin1String("read-all")) {
        board->printTable();
        return readAll ? Success : Failure;
    }
    // write-all and output go no further unless the board was read in full, so nothing is written
    // on top of an incomplete table.
    if (!board->hasReadAll())
        return Failure;
    if (what == QLatin1String("write-all")) {
        // Every file value is taken before any write; the first refused key ends the command with
        // a usage error, and nothing has been written to the board by then.
        for (const auto &[key, value] : fileValues) {
            QString problem;
            if (!board->take(key, value, problem))
                return usageError(s.args[1] + QStringLiteral(": ") + problem);
        }
        return board->writeAll() ? Success : Failure;
    }
    // Here the command is output and its argument is already known to be "4" or "20".
    const bool high = s.args[1] == QLatin1String("20");
    const auto code = board->output(high);
    if (!code)
        return Failure;
    printOut(QStringLiteral("%1\t%2").arg(high ? QStringLiteral("DA_H") : QStringLiteral("DA_L"), *code));
    return Success;
}

} // namespace

// The help text states the key formats of both tables and the read-all format that write-all takes
// back.
const CommandRegistration boardWindowCommands{
    {45, "board", "board read-all|write-all FILE|dac-cal|output 4|20",
     "the board window's operations: RX-40M with --profile rx40m, RX-9K with --profile rx9kw. read-all prints "
     "every item as KEY<TAB>LABEL<TAB>VALUE, as the window shows it (RX-40M: KEY is the board address; RX-9K: "
     "the item index 0-39, and si for the current source packed with item 0). write-all FILE reads the board, "
     "takes the values of FILE (the read-all format; RX-40M item 0 is ignored, the type code goes there) and "
     "writes and saves every item; it sends nothing while an item holds no number. dac-cal runs the output DAC "
     "calibration and prints I1, I2, DA_L and DA_H. output 4|20 reads the board and drives its stored 4 mA or "
     "20 mA code",
     [](Session &s) { return run(s); }},
};

} // namespace rxcal
