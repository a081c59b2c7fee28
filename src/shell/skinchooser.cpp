/*
 * Loads skin style sheets from the skin folder and puts each one on the whole application with a
 * fixed set of common rules appended. It also reads and writes the operator's chosen skin name as
 * the first item of a small comma-separated file in the program folder. attach checks the name
 * with isPlainFileName before it opens anything. savedChoice and saveChoice go through
 * choiceFilePath, firstItem and itemLine. applyCommonRules sets the common rules alone while no
 * sheet is set yet.
 */
#include "shell/skinchooser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace rx::shell {

namespace {

void setApplicationSheet(const QString &sheet)
{
    // Only a QApplication carries style sheets; without one the sheet is dropped.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyleSheet(sheet);
}

} // namespace

bool SkinChooser::isPlainFileName(const QString &name)
{
    // Rejects the dot names, path separators, drive colons and control characters; e.g. "..\x.she"
    // fails on the backslash.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

bool SkinChooser::attach(const QString &fileName)
{
    if (!isPlainFileName(fileName))
        return false;
    QFile file(QDir(skinFolder_).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString sheet = QString::fromUtf8(file.readAll());
    // The common rules come after the skin's own, so where both set the same property with the
    // same selector the common rules win; attached_ changes only after a successful read.
    setApplicationSheet(sheet + QLatin1Char('\n') + commonRules());
    attached_ = fileName;
    return true;
}

QString SkinChooser::choiceFilePath() const
{
    return QDir(programFolder_).filePath(choiceFileName);
}

std::optional<QString> SkinChooser::firstItem(const QByteArray &content)
{
    const QString text = QString::fromUtf8(content);
    int i = 0;
    // Leading spaces and tabs are skipped; a text of nothing else gives no item.
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    if (i >= text.size())
        return std::nullopt;
    // A quoted item runs to the next quote, without escapes: "\"vista.she\",x" gives vista.she,
    // and an unclosed quote gives nothing.
    if (text[i] == u'"') {
        const int close = text.indexOf(u'"', i + 1);
        if (close < 0)
            return std::nullopt;
        return text.mid(i + 1, close - i - 1);
    }
    int end = i;
    // A bare item ends at a comma or line end and is trimmed, e.g. "  0020.she ,x" gives
    // "0020.she".
    while (end < text.size() && text[end] != u',' && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    const QString item = text.mid(i, end - i).trimmed();
    if (item.isEmpty())
        return std::nullopt;
    return item;
}

QByteArray SkinChooser::itemLine(const QString &name)
{
    // Always quoted, so firstItem reads back even a name that contains a comma.
    return '"' + name.toUtf8() + "\"\n";
}

std::optional<QString> SkinChooser::savedChoice() const
{
    QFile file(choiceFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return firstItem(file.readAll());
}

bool SkinChooser::saveChoice(const QString &name) const
{
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed
    // write keeps the previous choice.
    QSaveFile file(choiceFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(itemLine(name));
    return file.commit();
}

QString SkinChooser::commonRules()
{
    return QStringLiteral(R"(
QPushButton[stepState="done"] { background-color: #2f9e44; color: #ffffff; border: 1px solid #1f6f2f; border-radius: 3px; }
QPushButton[stepState="done"]:hover { background-color: #37b24d; }
QPushButton[stepState="done"]:disabled { background-color: #8fcf9b; color: #f4fff6; }
QPushButton[stepState="failed"] { background-color: #d9363e; color: #ffffff; border: 1px solid #9b1c22; border-radius: 3px; }
QPushButton[stepState="failed"]:hover { background-color: #e5484d; }
QPushButton[stepState="failed"]:disabled { background-color: #ec9a9e; color: #fff5f5; }
QLineEdit[display="meter"], QPlainTextEdit[display="meter"] { background-color: #000000; color: #00ff40; border: 1px solid #3a3a3a; selection-background-color: #1f6f2f; }
QLineEdit[display="meter"]:disabled { color: #2f7f40; }
QLineEdit[display="live"] { background-color: #000000; color: #00ff40; border: 2px solid #3a3a3a; border-radius: 4px; }
)");
}

void SkinChooser::applyCommonRules()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // A sheet already set, such as an attached skin with the rules appended, is left as it is.
        if (app->styleSheet().isEmpty())
            app->setStyleSheet(commonRules());
    }
}

} // namespace rx::shell
