/*
 * Builds the two fixed program profiles and looks one up by its id. byId keeps one static copy of
 * each, built on its first call, so the pointers it returns stay valid for the rest of the run.
 */
#include "common/programprofile.h"

namespace rx {

ProgramProfile ProgramProfile::rx40m()
{
    ProgramProfile p;
    p.id = QStringLiteral("rx40m");
    p.displayName = QStringLiteral("RX-40M");
    p.boardByteOrder = ByteOrder::LittleEndian;
    p.ramImageSize = 259;
    p.currentLoopCommand = QStringLiteral("AVS_MA1");
    p.pauseAfterSend = true;
    p.emptyReadEndsExchange = false;
    p.reselectOutputAtStartup = false;
    p.hasRx40Procedures = true;
    // One read pass after a 50 ms pause, where the RX-9KW reads 200 times with no pause first.
    p.boardTestPauseMs = 50;
    p.boardTestReadPasses = 1;
    p.boardTestReadAddress = 44;
    p.hasWriteBit0Button = true;
    p.boardButtonCaption = QStringLiteral("RX-40M");
    p.boardWindowCaption = QStringLiteral("RX-40M智能压力变送器板卡校准软件/V1.00");
    p.boardFamily = BoardFamily::Rx40m;
    p.rx40mTypeCode = 40;
    return p;
}

ProgramProfile ProgramProfile::rx9kw()
{
    ProgramProfile p;
    p.id = QStringLiteral("rx9kw");
    p.displayName = QStringLiteral("RX-9KW");
    p.boardByteOrder = ByteOrder::BigEndian;
    p.ramImageSize = 256;
    p.currentLoopCommand = QStringLiteral("AVS_MA0");
    p.pauseAfterSend = false;
    p.emptyReadEndsExchange = true;
    // Unlike the RX-40M, this program reselects the output at startup and ends an exchange on an
    // empty read.
    p.reselectOutputAtStartup = true;
    p.hasRx40Procedures = false;
    p.boardTestPauseMs = 0;
    p.boardTestReadPasses = 200;
    p.boardTestReadAddress = 13;
    p.hasWriteBit0Button = false;
    p.boardButtonCaption = QStringLiteral("RX-9KL");
    p.boardWindowCaption = QStringLiteral("RX-9K/KP/O/C系列智能板卡校准软件/V1.00");
    p.boardFamily = BoardFamily::Rx9k;
    p.rx40mTypeCode = 0; // no RX-40M procedures
    return p;
}

const ProgramProfile *ProgramProfile::byId(const QString &id)
{
    static const ProgramProfile a = rx40m();
    static const ProgramProfile b = rx9kw();
    // Matching is exact and case-sensitive, so "RX40M" or an id with spaces gives nullptr.
    if (id == a.id)
        return &a;
    if (id == b.id)
        return &b;
    return nullptr;
}

} // namespace rx
