#pragma once

#include <QString>

namespace rx {

enum class ByteOrder { LittleEndian, BigEndian };
// Which board window the program opens from its main window.
enum class BoardFamily { Rx40m, Rx9k };

// Everything that differs between the two programs built from this core.
// Each program's main() hands its profile to the core; nothing else branches
// on which program is running.
struct ProgramProfile {
    QString id;          // "rx40m" or "rx9kw"
    QString displayName; // "RX-40M" or "RX-9KW"
    ByteOrder boardByteOrder;
    int ramImageSize; // register image positions
    QString currentLoopCommand;
    bool pauseAfterSend; // 20 ms pause between sending and listening
    bool emptyReadEndsExchange;
    bool reselectOutputAtStartup;
    bool hasRx40Procedures; // the four-byte board commands and the typed 4x read
    // The board test panel's repeated read: pause before it, passes, item address.
    int boardTestPauseMs;
    int boardTestReadPasses;
    int boardTestReadAddress;
    bool hasWriteBit0Button; // Command11 on the board test panel
    QString boardButtonCaption;
    QString boardWindowCaption; // the caption of the program's board window
    BoardFamily boardFamily;
    // The product type an RX-40M board reports at address 0 and write all stores there.
    int rx40mTypeCode;

    static ProgramProfile rx40m();
    static ProgramProfile rx9kw();
    // "rx40m" or "rx9kw"; anything else gives nullptr.
    static const ProgramProfile *byId(const QString &id);
};

} // namespace rx
