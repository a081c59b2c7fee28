/*
 * A parentless top-level window titled with the profile's board window caption, holding one
 * centred label with the coming-later text.
 */
#include "board/ui/placeholderboardwindow.h"

#include "common/programprofile.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rx::board {

PlaceholderBoardWindow::PlaceholderBoardWindow(const ProgramProfile &profile, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("BoardWindowPlaceholder"));
    setWindowTitle(profile.boardWindowCaption);
    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(comingLaterText, this);
    note->setObjectName(QStringLiteral("Label_coming_later"));
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
    resize(480, 160);
}

} // namespace rx::board
