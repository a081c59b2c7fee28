#include "board/ui/placeholderboardwindow.h"

#include "common/programprofile.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rx::board {

QString PlaceholderBoardWindow::captionFor(const ProgramProfile &profile)
{
    return profile.id == QLatin1String("rx40m") ? rx40mCaption : rx9kCaption;
}

PlaceholderBoardWindow::PlaceholderBoardWindow(const ProgramProfile &profile, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("BoardWindowPlaceholder"));
    setWindowTitle(captionFor(profile));
    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(comingLaterText, this);
    note->setObjectName(QStringLiteral("Label_coming_later"));
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
    resize(480, 160);
}

} // namespace rx::board
