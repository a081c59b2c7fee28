#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace rx::shell {

// The program's skins: Qt style sheets in the program's own skin folder,
// attached to the whole application, and the operator's choice kept in
// "pifu.csv" in the program folder.
class SkinChooser {
public:
    static inline const QStringList skinNames{QStringLiteral("china.she"), QStringLiteral("vista.she"),
                                              QStringLiteral("qq2009.she"), QStringLiteral("0020.she")};
    static inline const QString defaultSkin = QStringLiteral("china.she");
    static inline const QString choiceFileName = QStringLiteral("pifu.csv");

    SkinChooser(QString skinFolder, QString programFolder)
        : skinFolder_(std::move(skinFolder)), programFolder_(std::move(programFolder))
    {
    }

    // Attaches a skin file of the skin folder. A name that could reach
    // outside that folder, or a file that cannot be read, changes nothing.
    bool attach(const QString &fileName);
    QString attached() const { return attached_; }

    // The first item of "pifu.csv"; nothing when the file is missing or empty.
    std::optional<QString> savedChoice() const;
    // Rewrites "pifu.csv" with the name as its only item.
    bool saveChoice(const QString &name) const;

    QString choiceFilePath() const;
    static bool isPlainFileName(const QString &name);
    // The first item of a comma-separated text: a quoted text or a bare one.
    static std::optional<QString> firstItem(const QByteArray &content);
    static QByteArray itemLine(const QString &name);
    // Rules every skin gets after its own: step states and the meter displays
    // stay readable whatever the skin does.
    static QString commonRules();
    // Puts the common rules in force before any skin is attached.
    static void applyCommonRules();

private:
    QString skinFolder_;
    QString programFolder_;
    QString attached_;
};

} // namespace rx::shell
