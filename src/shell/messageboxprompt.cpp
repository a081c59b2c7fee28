/*
 * Shows a message in a modal box with one Ok button over the active window and waits until it is
 * closed.
 */
#include "shell/messageboxprompt.h"

#include <QApplication>
#include <QMessageBox>

namespace rx::shell {

void MessageBoxPrompt::message(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title_, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace rx::shell
