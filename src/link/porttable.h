#pragma once

#include <QString>

#include <map>
#include <vector>

namespace rx {

// Maps the port numbers 1-15 the operator works with to device paths.
// Three sources, strongest first: the operator's table file, a live claim by
// a running simulator, and the serial devices found on the system (USB serial
// adapters first) numbered into the numbers left free.
class PortTable {
public:
    static constexpr int firstPort = 1;
    static constexpr int lastPort = 15;

    enum class Source { Configured, Claimed, Detected };
    struct Entry {
        int number;
        QString path;
        Source source;
    };

    // Reads the table file, the claims folder and the system's devices.
    static PortTable load(const QString &tableFile, const QString &claimsDir);
    // Only the given entries (tests, and the command line's --device).
    static PortTable fromEntries(const std::map<int, QString> &configured);

    QString pathFor(int number) const;
    std::vector<Entry> entries() const;

    // Default locations, overridable with RX500_PORTS and RX500_RUNTIME_DIR.
    static QString defaultTableFile();
    static QString defaultClaimsDir();

    // A simulator's claim on a number: a file naming its device and process.
    static bool writeClaim(const QString &claimsDir, int number, const QString &devicePath);
    static void removeClaim(const QString &claimsDir, int number);

    // Writes an empty table with comments when none exists, so operators find it.
    static void writeTemplate(const QString &tableFile);

    static std::vector<QString> detectSerialDevices();

private:
    std::map<int, Entry> entries_;
};

QString toString(PortTable::Source source);

} // namespace rx
