#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace rx::boardwindow {

struct BoardSession;
class ItemWrites;
struct DacMeasurement;

// The end of a read all: the board released, the bar back at 0, the
// status (naming the items that did not come back), and both transfer
// buttons enabled — the data read state. True when nothing failed.
bool finishReadAll(BoardSession &session, const QStringList &unread);

// Write all sends nothing while an item holds no number: a failed read's
// "Err" would go out as 0 over the board's value. False (with the refusal
// shown) when `withoutNumber` names any.
bool refuseItemsWithoutNumber(BoardSession &session, const QStringList &withoutNumber);

// The sampling of step 6 starts once the board answers: the ammeter read-out
// stops, the frame is enabled, Timer_adc runs.
void startSampling(BoardSession &session);
// The sampling stops: Timer_adc, the acquisition button's colour, the board
// released (after `beforeRelease`), the live values dashed, the ammeter
// read-out running again, the frame disabled.
void stopSampling(BoardSession &session, const QString &displayControl,
                  const std::function<void()> &beforeRelease = {});

// The end of a board DAC calibration once the two readings are in: without
// a line the previous calibration stays and the status says why; with one
// the shared numbers take it, `showCodes` puts the codes into the table,
// `writeCodes` sends them, and the save follows. True when all of it was taken.
bool finishDacCalibration(BoardSession &session, const DacMeasurement &measurement,
                          const std::function<void()> &showCodes, const std::function<bool(ItemWrites &)> &writeCodes);

} // namespace rx::boardwindow
