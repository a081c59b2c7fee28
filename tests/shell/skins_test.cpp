/*
 * Tests how skins are named, stored and applied. SkinChooser's static helpers read the first item
 * of pifu.csv, write an item line back, and accept only plain file names. The fixture tests start
 * the window on the rig's scratch folder. They check that start-up shows the saved name while
 * attaching china.she, and that choosing an item from the drop-down attaches it and rewrites
 * pifu.csv. They also check that the test button loads only plain names, and that step colours
 * stay readable under every shipped skin.
 */
#include "programrig.h"
#include "testapplication.h"

#include "shell/skinchooser.h"
#include "shell/stepstate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace rx;
using namespace rx::shell;
using rx::testsupport::ProgramRig;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // Returns the marker text <missing> when the file cannot be opened, so a test can compare a
    // file's absence like its content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // ASSERT in a void helper only ends the helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QString appSheet()
{
    return qApp->styleSheet();
}

} // namespace

// The first item is the text up to the first comma or line end, with leading blanks dropped and
// quotes removed; a comma inside quotes belongs to the item. Empty text, blanks only, a bare
// newline or an unterminated quote give no item. itemLine writes a name back quoted and ended by a
// lone LF.
TEST(SkinFile, FirstItemIsTheQuotedOrBareTextBeforeTheFirstSeparator)
{
    const std::pair<const char *, const char *> cases[] = {
        {"\"vista.she\"\r\n", "vista.she"},     {"\"qq2009.she\"\n", "qq2009.she"},
        {"  \"0020.she\",\"x\"\n", "0020.she"}, {"china.she,vista.she\n", "china.she"},
        {"china.she\r\n", "china.she"},         {"\"a,b.she\"\n", "a,b.she"}};
    for (const auto &[content, item] : cases) {
        const auto got = SkinChooser::firstItem(QByteArray(content));
        ASSERT_TRUE(got) << content;
        EXPECT_EQ(*got, QString::fromLatin1(item)) << content;
    }
    for (const char *none : {"", "   ", "\n", "\"unterminated\n"})
        EXPECT_FALSE(SkinChooser::firstItem(QByteArray(none))) << none;
    EXPECT_EQ(SkinChooser::itemLine(QStringLiteral("vista.she")), QByteArray("\"vista.she\"\n"));
}

// Names with a path part, a backslash or a drive colon are refused, as are an empty name, "." and
// ".."; a blank inside the name is allowed.
TEST(SkinFile, OnlyPlainFileNamesAreSkinNames)
{
    for (const char *ok : {"china.she", "0001.she", "my skin.she"})
        EXPECT_TRUE(SkinChooser::isPlainFileName(QString::fromLatin1(ok))) << ok;
    for (const char *bad : {"", ".", "..", "../china.she", "/etc/passwd", "skins/china.she", "a\\b.she", "c:x.she"})
        EXPECT_FALSE(SkinChooser::isPlainFileName(QString::fromLatin1(bad))) << bad;
}

// Images a skin names (the drop-down arrows) are built into the program.
TEST(SkinFile, EveryImageASkinNamesIsBuiltIn)
{
    testsupport::ensureApplication();
    // Captures each url(:...) resource path in a shipped skin; every path must load as a pixmap,
    // and every skin must name at least two.
    static const QRegularExpression url(QStringLiteral(R"(url\((:[^)]+)\))"));
    for (const QString &skin : SkinChooser::skinNames) {
        const QString sheet = QString::fromUtf8(readFile(QStringLiteral(RX_SKIN_SOURCE_DIR "/") + skin));
        int images = 0;
        for (const auto &m : url.globalMatch(sheet)) {
            ++images;
            EXPECT_FALSE(QPixmap(m.captured(1)).isNull()) << skin.toStdString() << ": " << m.captured(1).toStdString();
        }
        EXPECT_GE(images, 2) << skin.toStdString() << " draws its own drop-down arrows";
    }
}

class Skins : public ::testing::Test {
protected:
    QString choiceFile() const { return rig.folder.filePath(QStringLiteral("pifu.csv")); }
    QComboBox *box(frmTest &w) const { return w.control<QComboBox>(QStringLiteral("ComboBox_pifu")); }
    // Chooses an item as the operator does: opens the list and takes the item,
    // whether or not it is the one shown.
    void choose(frmTest &w, const QString &name)
    {
        // Pressing Return on the item in the open list selects it even when it is already current,
        // which setCurrentIndex alone would not report as a change.
        QComboBox *list = box(w);
        list->showPopup();
        list->view()->setCurrentIndex(list->model()->index(list->findText(name), 0));
        QTest::keyClick(list->view(), Qt::Key_Return);
    }

    ProgramRig rig;
};

// The saved vista.she is shown in the box of four names, yet china.she is attached: the
// application sheet begins with china.she's text and also carries the common rules.
TEST_F(Skins, StartUpShowsTheSavedNameButAttachesTheDefaultSkin)
{
    writeFile(choiceFile(), "\"vista.she\"\r\n");
    frmTest &w = rig.makeWindow();
    ASSERT_TRUE(w.startUp());

    EXPECT_EQ(box(w)->currentText(), QStringLiteral("vista.she"));
    EXPECT_EQ(box(w)->count(), 4);
    EXPECT_EQ(w.skins().attached(), QStringLiteral("china.she"));
    EXPECT_TRUE(appSheet().startsWith(QString::fromUtf8(readFile(QStringLiteral(RX_SKIN_SOURCE_DIR "/china.she")))));
    EXPECT_TRUE(appSheet().contains(SkinChooser::commonRules()));
    // Showing the saved name does not rewrite the file.
    EXPECT_EQ(readFile(choiceFile()), QByteArray("\"vista.she\"\r\n"));
}

// Without pifu.csv the box has no current item, china.she is attached, and start-up does not
// create the file.
TEST_F(Skins, WithoutAChoiceFileTheBoxStaysEmpty)
{
    frmTest &w = rig.makeWindow();
    ASSERT_TRUE(w.startUp());
    EXPECT_EQ(box(w)->currentIndex(), -1);
    EXPECT_EQ(w.skins().attached(), QStringLiteral("china.she"));
    EXPECT_EQ(readFile(choiceFile()), QByteArray("<missing>"));
}

// Choosing rewrites the line quoted with a lone LF, and after closeProgram a new window on the
// same folder shows qq2009.she.
TEST_F(Skins, SelectingASkinAttachesItAndTheNextStartShowsIt)
{
    {
        frmTest &w = rig.makeWindow();
        ASSERT_TRUE(w.startUp());
        choose(w, QStringLiteral("qq2009.she"));
        EXPECT_EQ(w.skins().attached(), QStringLiteral("qq2009.she"));
        EXPECT_EQ(readFile(choiceFile()), QByteArray("\"qq2009.she\"\n"));
        rig.closeProgram();
    }
    frmTest &again = rig.makeWindow();
    ASSERT_TRUE(again.startUp());
    EXPECT_EQ(box(again)->currentText(), QStringLiteral("qq2009.she"));
}

// After start-up the box shows the saved skin while the default one is in
// force; choosing the shown item is how the operator puts it in force.
TEST_F(Skins, ChoosingTheSavedSkinAgainAttachesItAndRewritesTheFile)
{
    writeFile(choiceFile(), "\"vista.she\"\r\n");
    frmTest &w = rig.makeWindow();
    ASSERT_TRUE(w.startUp());
    w.show();
    ASSERT_EQ(box(w)->currentText(), QStringLiteral("vista.she"));
    ASSERT_EQ(w.skins().attached(), QStringLiteral("china.she"));

    // Choosing the item already shown still attaches it and replaces the CRLF line with an LF one.
    choose(w, QStringLiteral("vista.she"));

    EXPECT_EQ(w.skins().attached(), QStringLiteral("vista.she"));
    EXPECT_EQ(readFile(choiceFile()), QByteArray("\"vista.she\"\n"));
}

TEST_F(Skins, TheSkinTestButtonLoadsOnlyFromTheSkinFolderAndSavesNothing)
{
    frmTest &w = rig.makeWindow();
    ASSERT_TRUE(w.startUp());
    auto *name = w.control<QLineEdit>(QStringLiteral("Text_PIFU"));
    auto *load = w.control<QPushButton>(QStringLiteral("Command1"));

    // The bare name gets the .she suffix; every refused name below leaves 0020.she attached, and
    // the button never writes pifu.csv.
    name->setText(QStringLiteral("0020"));
    load->click();
    EXPECT_EQ(w.skins().attached(), QStringLiteral("0020.she"));

    for (const char *refused : {"0001", "../skins/vista", "/tmp/x", "sub/vista"}) {
        name->setText(QString::fromLatin1(refused));
        load->click();
        EXPECT_EQ(w.skins().attached(), QStringLiteral("0020.she")) << refused;
    }
    EXPECT_EQ(readFile(choiceFile()), QByteArray("<missing>"));
}

// Done and failed steps must read as green and red whatever the skin paints.
TEST_F(Skins, StepColoursStayVisibleUnderEverySkin)
{
    frmTest &w = rig.makeWindow();
    ASSERT_TRUE(w.startUp());
    w.show();
    auto *button = w.control<QPushButton>(QStringLiteral("Command_dac_jz"));
    // Samples the pixel a sixth of the way across the button image at mid-height, rather than its
    // centre.
    auto centre = [button] {
        const QImage image = button->grab().toImage();
        return image.pixelColor(image.width() / 6, image.height() / 2);
    };
    for (const QString &skin : SkinChooser::skinNames) {
        ASSERT_TRUE(w.skins().attach(skin)) << skin.toStdString();
        setStepState(button, StepState::Done);
        const QColor done = centre();
        // Done must exceed red and blue by more than 60, and failed red must exceed green by more
        // than 80. Face must be near grey, with its channel differences summing to less than 90,
        // and it must read back as Face.
        EXPECT_GT(done.green(), done.red() + 60) << skin.toStdString();
        EXPECT_GT(done.green(), done.blue() + 60) << skin.toStdString();
        setStepState(button, StepState::Failed);
        const QColor failed = centre();
        EXPECT_GT(failed.red(), failed.green() + 80) << skin.toStdString();
        setStepState(button, StepState::Face);
        const QColor face = centre();
        EXPECT_LT(std::abs(face.red() - face.green()) + std::abs(face.green() - face.blue()), 90) << skin.toStdString();
        EXPECT_EQ(stepState(button), StepState::Face);
    }
}
