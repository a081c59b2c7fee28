#pragma once

#include "link/adapterlink.h"
#include "view/operatortexts.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace rx {

// The port search and the connect loop behind "找端口" and "连接VX17".
class AdapterConnector {
public:
    static inline const QString captionBase = QStringLiteral("RX-500系列电路板校准软件/");
    static inline const QString connectedSuffix = QStringLiteral("/已建立连接!");
    static inline const QString &connectFailed = optext::connectFailed;
    static constexpr int verTimeoutMs = 400;

    struct Result {
        bool connected = false;
        QString caption; // the window caption after the attempt
        QString entry;   // the list entry that answered
    };

    AdapterConnector(AdapterLink &link, SerialPortProvider &ports, StatusSink &status);

    // Lists every port that opens as "COM0" + number, then selects the last.
    QStringList findPorts();
    // Makes `entry` the current port: its last two characters are the number.
    void selectEntry(const QString &entry);
    // Searches, then asks each listed port for the adapter's version in turn.
    Result connect();

    const QStringList &entries() const { return entries_; }
    // The ports of the last search that have a device which would not open, each with why.
    const QStringList &openFailures() const { return openFailures_; }
    int selectedIndex() const { return selected_; }

    static QString entryFor(int portNumber);
    static int numberOf(const QString &entry);

    // Hooks for the window: the meter timers stop before the port is touched.
    std::function<void()> stopMeterTimers;

private:
    AdapterLink &link_;
    SerialPortProvider &ports_;
    StatusSink &status_;
    QStringList entries_;
    QStringList openFailures_;
    int selected_ = -1;
};

} // namespace rx
