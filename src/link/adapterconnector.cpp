/*
 * Finds the serial ports that open and probes each with the adapter's version query through the
 * shared AdapterLink, reporting progress to the status sink. A connect runs a fresh search first
 * and stops at the first port whose reply equals the expected version text.
 */
#include "link/adapterconnector.h"

#include "link/commands.h"
#include "link/porttable.h"

namespace rx {

AdapterConnector::AdapterConnector(AdapterLink &link, SerialPortProvider &ports, StatusSink &status)
    : link_(link), ports_(ports), status_(status)
{
}

QString AdapterConnector::entryFor(int portNumber)
{
    // Port 5 gives COM05 and port 12 gives COM012.
    return QStringLiteral("COM0") + QString::number(portNumber);
}

int AdapterConnector::numberOf(const QString &entry)
{
    // Reads the last two characters: COM05 gives 5, COM012 gives 12.
    return entry.right(2).toInt();
}

QStringList AdapterConnector::findPorts()
{
    if (stopMeterTimers)
        stopMeterTimers();
    entries_.clear();
    openFailures_.clear();
    selected_ = -1;
    // The link's own port is closed before any probe opens a port.
    link_.closePort();
    // Every search looks at the devices as they are now.
    ports_.refresh();
    for (int n = PortTable::firstPort; n <= PortTable::lastPort; ++n) {
        if (ports_.open(n)) {
            entries_ << entryFor(n); // the probe closes again as it goes out of scope
            continue;
        }
        // A number without a device is no news; a device that would not open is.
        const QString why = ports_.lastOpenFailure();
        if (!why.isEmpty())
            openFailures_ << entryFor(n) + QStringLiteral("：") + why;
    }
    // With no port found, number 0 leaves the link without a device, since openPort refuses
    // numbers below 1.
    if (entries_.isEmpty()) {
        link_.setPortNumber(0);
        link_.openPort();
        return entries_;
    }
    selectEntry(entries_.last());
    return entries_;
}

void AdapterConnector::selectEntry(const QString &entry)
{
    // An entry that is not in the list leaves the index at -1, yet the port is still switched to
    // its number.
    selected_ = static_cast<int>(entries_.indexOf(entry));
    link_.closePort();
    link_.setPortNumber(numberOf(entry));
    link_.openPort();
}

AdapterConnector::Result AdapterConnector::connect()
{
    if (stopMeterTimers)
        stopMeterTimers();
    findPorts();
    status_.showStatus(QString());
    Result result;
    result.caption = captionBase;
    for (const QString &entry : QStringList(entries_)) {
        selectEntry(entry);
        const QString reply = link_.Comm_Send(cmd::Ver, verTimeoutMs);
        // Any other reply, including Err from a timeout, moves on to the next entry.
        if (reply == cmd::AdapterVersion) {
            result.connected = true;
            result.entry = entry;
            result.caption += reply + connectedSuffix;
            status_.showStatus(QStringLiteral("当前端口") + entry + QStringLiteral("与调试器连接成功！"));
            return result;
        }
    }
    status_.showStatus(openFailures_.isEmpty() ? connectFailed
                                               : connectFailed + QStringLiteral("（")
                                                     + openFailures_.join(QStringLiteral("；")) + QStringLiteral("）"));
    return result;
}

} // namespace rx
