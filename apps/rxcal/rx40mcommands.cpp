// The RX-40M board window's operations for bench scripts: board read-all,
// write-all, dac-cal and output, run by the same operations as the window.

#include "cli.h"
#include "consoleview.h"

#include "board/boardaccess.h"
#include "chip/owiaccess.h"
#include "chip/ramimage.h"
#include "rx40m/rx40mcontrols.h"
#include "rx40m/rx40moperations.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <map>

namespace rxcal {

namespace {

using namespace rx::rx40m;

// Runs the RX-40M board window's operations from the command line, with no window. run checks the
// profile and the arguments before connecting. BoardWindowSession then builds the view, RAM image,
// one-wire access, board access and operations objects in the same way as the window does. dac-cal
// calibrates the output DAC and prints its readings and the two DAC codes. Every other command
// first reads all items: read-all prints them through printTable, write-all lays a file parsed by
// readTableFile over the table and writes it, and output drives a stored code. Usage errors return
// Usage with a message on standard error, and board failures return Failure.
int usageError(const QString &message)
{
    std::fprintf(stderr, "rxcal: %s\n", qPrintable(message));
    return Usage;
}

// The board window without a window, over the command line's link.
class BoardWindowSession {
public:
    // Members are built in declaration order, so view_, image_, owi_, board_ and the three DAC
    // numbers all exist before ops_ is handed them; ops_ must stay the last member.
    explicit BoardWindowSession(Session &s)
        : view_(s.status, control::catalogue()), image_(*s.profile), owi_(*s.link, image_), board_(owi_),
          ops_(BoardSession{view_,
                            board_,
                            *s.link,
                            s.clock,
                            SharedDacNumbers{slope_, offset_, highReading_},
                            {},
                            s.profile->rx40mTypeCode,
                            &DataTable::itemName})
    {
        // The table's lists are filled once, before any command runs. The write control starts
        // disabled, and run only calls the write after a read all that hasReadAll confirms.
        ops_.table().fillLists();
        view_.setControlEnabled(control::Command_rx9k_wr, false);
    }

    Rx40mOperations &ops() { return ops_; }
    // The adapter in current-loop mode, as the window's load leaves it.
    bool adapterReady() { return ops_.adapter().Command_vx17_Click(); }

private:
    ConsoleView view_;
    rx::chip::RamImage image_;
    rx::chip::OwiAccess owi_;
    rx::board::BoardAccess board_;
    // The three numbers handed to the operations as SharedDacNumbers; they start at zero for each
    // session.
    double slope_ = 0.0, offset_ = 0.0, highReading_ = 0.0;
    Rx40mOperations ops_;
};

// Every item the table keeps, in address order: "ADDR<TAB>LABEL<TAB>VALUE".
void printTable(Rx40mOperations &ops)
{
    // Item 0 is put in by hand besides the written items, and the list is sorted so the lines come
    // out in address order whatever order writtenItems gives.
    std::vector<int> addresses{0};
    for (int a : TableTransfer::writtenItems())
        addresses.push_back(a);
    std::sort(addresses.begin(), addresses.end());
    for (int a : addresses) {
        const QString name = DataTable::itemName(a);
        // The label is cut at its first '(', so "Gain (x10)" prints "Gain ". With no '(' indexOf
        // gives -1, and left(-1) returns the whole name.
        printOut(QStringLiteral("%1\t%2\t%3").arg(a).arg(name.left(name.indexOf(u'(')), ops.table().text(a)));
    }
}

// The read-all format back: address first, value last; blank lines and "#" comments skipped.
bool readTableFile(const QString &path, std::map<int, QString> &values, QString &problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        problem = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    // Only addresses in this list are accepted, so a file cannot set an item that write all would
    // not send.
    const auto written = TableTransfer::writtenItems();
    QTextStream in(&file);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        bool ok = false;
        // A line with no tab is a single field and fails the size check. For "12\tGain\t3.5", 12
        // is the address and "3.5" is kept.
        const int address = fields.value(0).trimmed().toInt(&ok);
        if (!ok || fields.size() < 2) {
            problem = QStringLiteral("%1:%2: expected ADDR<TAB>LABEL<TAB>VALUE").arg(path).arg(lineNumber);
            return false;
        }
        if (address == address::productType)
            continue; // write all stores the RX-40M type code there
        if (std::find(written.begin(), written.end(), address) == written.end()) {
            problem = QStringLiteral("%1:%2: %3 is no item write all sends").arg(path).arg(lineNumber).arg(address);
            return false;
        }
        // The value is always the last field, so "12\t3.5" also gives 3.5. A later line for the
        // same address replaces an earlier one.
        values[address] = fields.last().trimmed();
    }
    return true;
}

int run(Session &s)
{
    // The profile and every argument are checked before connect, so a bad command line never
    // touches the link.
    if (s.profile->boardFamily != rx::BoardFamily::Rx40m)
        return usageError(QStringLiteral("the board commands serve RX-40M boards: use --profile rx40m"));
    const QString what = s.args.value(0);
    // Filled only for write-all, and before connecting, so a bad file fails with Usage before the
    // board is reached.
    std::map<int, QString> fileValues;
    if (what == QLatin1String("write-all")) {
        if (s.args.size() != 2)
            return usageError(QStringLiteral("board write-all takes a file"));
        QString problem;
        if (!readTableFile(s.args[1], fileValues, problem))
            return usageError(problem);
    } else if (what == QLatin1String("output")) {
        // Compared as text, so only "4" or "20" pass; "4.0" or "20mA" are refused.
        if (s.args.size() != 2 || (s.args[1] != QLatin1String("4") && s.args[1] != QLatin1String("20")))
            return usageError(QStringLiteral("board output takes 4 or 20"));
    } else if ((what != QLatin1String("read-all") && what != QLatin1String("dac-cal")) || s.args.size() != 1) {
        return usageError(QStringLiteral("board takes read-all, write-all FILE, dac-cal or output 4|20"));
    }

    if (!s.connect())
        return Failure;
    BoardWindowSession board(s);
    // If the adapter cannot be put in the state the window's load leaves it in, nothing is sent to
    // the board.
    if (!board.adapterReady())
        return Failure;
    Rx40mOperations &ops = board.ops();

    // dac-cal does not read all first. I1 and I2 are printed even when the calibration fails, but
    // the DAC codes only on success.
    if (what == QLatin1String("dac-cal")) {
        const auto result = ops.output().Command_rx9k_dacjz_Click();
        printOut(QStringLiteral("I1\t") + result.firstReading);
        printOut(QStringLiteral("I2\t") + result.secondReading);
        if (!result.succeeded)
            return Failure;
        printOut(QStringLiteral("DA_L\t") + ops.table().text(address::dacLow));
        printOut(QStringLiteral("DA_H\t") + ops.table().text(address::dacHigh));
        return Success;
    }

    // read-all prints the table even when the read fails, so whatever was read still shows; the
    // exit code carries the failure.
    const bool readAll = ops.transfer().Command_rx9k_rd_Click();
    if (what == QLatin1String("read-all")) {
        printTable(ops);
        return readAll ? Success : Failure;
    }
    // write-all and output go on only after a recorded read all. The file's values therefore
    // overlay what the board holds, and items absent from the file keep the board's values.
    if (!ops.acquisition().hasReadAll())
        return Failure;
    if (what == QLatin1String("write-all")) {
        for (const auto &[address, value] : fileValues)
            ops.table().set(address, value);
        return ops.transfer().Command_rx9k_wr_Click() ? Success : Failure;
    }
    // args[1] was already checked to be "4" or "20", so anything but "20" means the 4 mA code and
    // DA_L.
    const bool high = s.args[1] == QLatin1String("20");
    const bool driven = high ? ops.output().Command_20maout_Click() : ops.output().Command_4maout_Click();
    if (!driven)
        return Failure;
    const int address = high ? address::dacHigh : address::dacLow;
    printOut(QStringLiteral("%1\t%2").arg(high ? QStringLiteral("DA_H") : QStringLiteral("DA_L"),
                                          ops.table().text(address)));
    return Success;
}

} // namespace

// Registers the board command with its usage line and help text; the lambda passes the session to
// run.
const CommandRegistration rx40mCommands{
    {45, "board", "board read-all|write-all FILE|dac-cal|output 4|20",
     "the RX-40M board window's operations (--profile rx40m). read-all prints every item as "
     "ADDR<TAB>LABEL<TAB>VALUE, as the window shows it. write-all FILE reads the board, takes the values of FILE "
     "(the read-all format; item 0 is ignored, the RX-40M type code goes there) and writes and saves every item; "
     "it sends nothing while an item holds no number. dac-cal runs the output DAC calibration and prints I1, I2, "
     "DA_L and DA_H. output 4|20 reads the board and drives its stored 4 mA or 20 mA code",
     [](Session &s) { return run(s); }},
};

} // namespace rxcal
