#pragma once

#include <QWidget>

namespace rx {
struct ProgramProfile;
}

namespace rx::board {

// Stands in for the program's board window until that window is built: the
// board window's caption and a line saying it comes later.
class PlaceholderBoardWindow : public QWidget {
    Q_OBJECT
public:
    static inline const QString comingLaterText = QStringLiteral("板卡窗口将在后续版本中提供。");

    explicit PlaceholderBoardWindow(const ProgramProfile &profile, QWidget *parent = nullptr);
};

} // namespace rx::board
