#pragma once

#include <QWidget>

namespace rx { struct ProgramProfile; }

namespace rx::board {

// Stands in for the program's board window until that window is built: the
// board window's caption and a line saying it comes later.
class PlaceholderBoardWindow : public QWidget {
    Q_OBJECT
public:
    static inline const QString rx40mCaption = QStringLiteral("RX-40M智能压力变送器板卡校准软件/V1.00");
    static inline const QString rx9kCaption = QStringLiteral("RX-9K/KP/O/C系列智能板卡校准软件/V1.00");
    static inline const QString comingLaterText = QStringLiteral("板卡窗口将在后续版本中提供。");

    explicit PlaceholderBoardWindow(const ProgramProfile &profile, QWidget *parent = nullptr);

    // The board window's caption of the program.
    static QString captionFor(const ProgramProfile &profile);
};

} // namespace rx::board
