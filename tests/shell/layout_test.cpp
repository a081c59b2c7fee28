/*
 * Tests the proportional layout, which records each control's designed place and font in its "tag"
 * property and rescales controls from that record as the window changes size, and then tests the
 * main window built on it. LayoutRecord reads and writes the five-number record.
 * ProportionalLayout::Save_Layout runs once at the designed size; each later Apply_Layout scales
 * from the saved record and saved size, not from the current geometry. Horizontal places follow
 * the width ratio, while vertical places and font sizes follow the height ratio. The window tests
 * check page placement, fonts under every skin and step state, glyph coverage, and fit at the
 * designed canvas.
 */
#include "programrig.h"

#include "shell/designgrid.h"
#include "shell/desktopfont.h"
#include "shell/proportionallayout.h"
#include "shell/skinchooser.h"
#include "shell/stepstate.h"
#include "shell/tabcontrol.h"
#include "testapplication.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace rx;
using namespace rx::shell;
using rx::testsupport::ProgramRig;

// A record is exactly left, top, width, height and font size, separated by single blanks, and
// toText writes the same text back.
TEST(LayoutRecord, ReadsOnlyFiveBlankSeparatedNumbers)
{
    const auto r = LayoutRecord::parse(QStringLiteral("10 20 30 40 9.5"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->left, 10);
    EXPECT_EQ(r->height, 40);
    EXPECT_DOUBLE_EQ(r->fontSize, 9.5);
    EXPECT_EQ(r->toText(), QStringLiteral("10 20 30 40 9.5"));
    // Each of these yields no record: an empty text, four or six fields, a field that is not a
    // number, or a doubled blank.
    for (const char *bad : {"", "10 20 30 40", "10 20 30 40 9 1", "10 20 x 40 9", "10  20 30 40 9"})
        EXPECT_FALSE(LayoutRecord::parse(QString::fromLatin1(bad))) << bad;
}

// A 400×200 root holds a frame with a 12-point button inside it, plus a combo box; Save_Layout
// runs at that size, so these geometries are the record every test scales from.
class Proportional : public ::testing::Test {
protected:
    Proportional()
    {
        root.resize(400, 200);
        frame = new QGroupBox(QStringLiteral("F"), &root);
        frame->setObjectName(QStringLiteral("Frame"));
        frame->setGeometry(20, 40, 200, 100);
        button = new QPushButton(QStringLiteral("B"), frame);
        button->setObjectName(QStringLiteral("Button"));
        button->setGeometry(10, 30, 80, 20);
        QFont f = button->font();
        f.setPointSizeF(12);
        button->setFont(f);
        list = new QComboBox(&root); // a composite: its parts are not controls
        list->setObjectName(QStringLiteral("List"));
        list->setGeometry(240, 40, 100, 20);
        layout.Save_Layout();
    }

    // Constructed first because members are built in declaration order, so the QApplication exists
    // before root and its widgets.
    struct Application {
        Application() { testsupport::ensureApplication(); }
    } application; // before the first widget
    QWidget root;
    QGroupBox *frame;
    QPushButton *button;
    QComboBox *list;
    // Declared after root so that it is built on an existing root widget; the constructor body
    // fills root before calling Save_Layout.
    ProportionalLayout layout{&root};
};

// The button's tag holds its place relative to its parent frame, not the root. controls returns
// exactly frame, button and list, in that order.
TEST_F(Proportional, SaveRecordsEachControlsDesignedPlaceAndFont)
{
    EXPECT_EQ(layout.savedSize(), QSize(400, 200));
    EXPECT_EQ(button->property("tag").toString(), QStringLiteral("10 30 80 20 12"));
    EXPECT_EQ(ProportionalLayout::controls(&root), (QList<QWidget *>{frame, button, list}));
}

// Height 200 → 100 gives a factor of one half: the button's top goes 30 → 15 and its height 20 →
// 10, the frame's top 40 → 20 and its height 100 → 50, and the 12-point font becomes 6. Lefts and
// widths stay, since the width ratio is 1.
TEST_F(Proportional, HalvingTheHeightHalvesFontsAndVerticalPlaces)
{
    root.resize(400, 100);
    layout.Apply_Layout();
    EXPECT_EQ(button->geometry(), QRect(10, 15, 80, 10));
    EXPECT_EQ(frame->geometry(), QRect(20, 20, 200, 50));
    EXPECT_DOUBLE_EQ(button->font().pointSizeF(), 6.0);
}

// Width 400 → 200: the button's left goes 10 → 5 and its width 80 → 40, and the list's left goes
// 240 → 120 and its width 100 → 50. Tops, heights and the font keep their recorded values because
// the height ratio is 1.
TEST_F(Proportional, HalvingOnlyTheWidthLeavesFontsAlone)
{
    root.resize(200, 200);
    layout.Apply_Layout();
    EXPECT_EQ(button->geometry(), QRect(5, 30, 40, 20));
    EXPECT_EQ(list->geometry(), QRect(120, 40, 50, 20));
    EXPECT_DOUBLE_EQ(button->font().pointSizeF(), 12.0);
}

// Shrinking to 100×50 and returning to 400×200 restores the exact designed geometry and font, so
// rounding at the small size does not carry over into the next apply.
TEST_F(Proportional, AppliesFromTheRecordNotFromTheLastSize)
{
    root.resize(100, 50);
    layout.Apply_Layout();
    root.resize(400, 200);
    layout.Apply_Layout();
    EXPECT_EQ(button->geometry(), QRect(10, 30, 80, 20));
    EXPECT_DOUBLE_EQ(button->font().pointSizeF(), 12.0);
}

// A tag that does not parse leaves that control at 10 30 80 20, while the frame is still halved in
// both directions to 10 20 100 50.
TEST_F(Proportional, SkipsAControlWhoseRecordIsDamaged)
{
    button->setProperty("tag", QStringLiteral("garbage"));
    root.resize(200, 100);
    layout.Apply_Layout();
    EXPECT_EQ(button->geometry(), QRect(10, 30, 80, 20));
    EXPECT_EQ(frame->geometry(), QRect(10, 20, 100, 50));
}

// The main window scales with its inner area and keeps the selected page in view.
class WindowLayout : public ::testing::Test {
protected:
    // w refers to the window the rig owns, so rig must be declared before w; startUp runs before
    // the window is shown.
    WindowLayout() : w(rig.makeWindow())
    {
        w.startUp();
        w.show();
    }

    // Resizes the window so that its inner area gets exactly this size.
    void resizeInner(QSize inner)
    {
        // Adds the difference between the wanted and the current inner size to the outer size, so
        // the space around the client area is kept; the assertion checks the size after the resize
        // events have been processed.
        w.resize(w.size() + inner - w.clientArea()->size());
        QApplication::processEvents();
        ASSERT_EQ(w.clientArea()->size(), inner);
    }

    ProgramRig rig;
    frmTest &w;
};

// After start-up the saved size is the designed client area, and Command_LJ_EVM's record holds its
// designed rectangle 156 27 154 32 and the designed font size.
TEST_F(WindowLayout, RecordsTheDesignedCanvas)
{
    EXPECT_EQ(w.proportionalLayout().savedSize(), design::clientArea);
    const auto r = ProportionalLayout::recordOf(w.control(QStringLiteral("Command_LJ_EVM")));
    ASSERT_TRUE(r);
    EXPECT_EQ(QRect(r->left, r->top, r->width, r->height), QRect(156, 27, 154, 32));
    EXPECT_DOUBLE_EQ(r->fontSize, design::fontPoints);
}

// Halving only the height halves Text_VOL's font and top but keeps its width. Then 1.5 times the
// width at full height restores the recorded font and makes the width 1.5 times the recorded one.
TEST_F(WindowLayout, ScalesEveryControlWithTheInnerArea)
{
    resizeInner(QSize(design::clientArea.width(), design::clientArea.height() / 2));
    QWidget *vol = w.control(QStringLiteral("Text_VOL"));
    const auto r = ProportionalLayout::recordOf(vol);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(vol->font().pointSizeF(), r->fontSize / 2);
    EXPECT_EQ(vol->y(), r->top / 2);
    EXPECT_EQ(vol->width(), r->width);
    // Step frames are scaled as well; this one's height follows the height ratio.
    EXPECT_EQ(w.stepFrame(7)->height(), ProportionalLayout::recordOf(w.stepFrame(7))->height / 2);

    resizeInner(QSize(design::clientArea.width() * 3 / 2, design::clientArea.height()));
    EXPECT_DOUBLE_EQ(vol->font().pointSizeF(), r->fontSize);
    EXPECT_EQ(vol->width(), r->width * 3 / 2);
}

// With the fourth page selected at 1000×500, only that page sits at x 0, visible and as wide as
// the inner area; every other page is moved to TabControl::outOfViewLeft and hidden.
TEST_F(WindowLayout, ResizingKeepsTheSelectedPageInViewAndTheOthersOut)
{
    w.selectTab(3);
    resizeInner(QSize(1000, 500));
    for (int i = 0; i < 4; ++i) {
        QWidget *page = w.page(i);
        if (i == 3) {
            EXPECT_EQ(page->x(), 0);
            EXPECT_TRUE(page->isVisible());
            EXPECT_EQ(page->width(), 1000);
        } else {
            EXPECT_EQ(page->x(), TabControl::outOfViewLeft) << i;
            EXPECT_FALSE(page->isVisible()) << i;
        }
    }
    // Every page lies below the tab strip and inside the tab control.
    EXPECT_GE(w.page(3)->y(), w.tabs()->stripHeight() - 1);
    EXPECT_LE(w.page(3)->geometry().bottom(), w.tabs()->height());
}

// A maximised window keeps its scaled fonts through every change of style:
// a step turning green and back, a skin chosen; the tab captions scale too.
TEST_F(WindowLayout, ScaledFontsSurviveEveryChangeOfStyle)
{
    // The width is 1.5 times the design and the height 2 times, and fonts follow the height ratio,
    // so every scaled font must be twice the designed size.
    resizeInner(QSize(design::clientArea.width() * 3 / 2, design::clientArea.height() * 2));
    auto *step = w.control<QPushButton>(QStringLiteral("Command_dac_jz"));
    QWidget *frame = w.stepFrame(4);
    QTabBar *strip = w.tabs()->tabBar();
    const double scaled = design::fontPoints * 2;
    auto expectScaled = [&](const char *after) {
        EXPECT_DOUBLE_EQ(step->font().pointSizeF(), scaled) << after;
        EXPECT_DOUBLE_EQ(frame->font().pointSizeF(), scaled) << after;
        EXPECT_DOUBLE_EQ(strip->font().pointSizeF(), scaled) << "tab captions, " << after;
        // Compares the sizes the font system actually resolves, so the step button and its frame
        // are drawn alike and not only asked for the same size.
        EXPECT_DOUBLE_EQ(QFontInfo(step->font()).pointSizeF(), QFontInfo(frame->font()).pointSizeF()) << after;
    };
    expectScaled("resize");
    setStepState(step, StepState::Done);
    expectScaled("step done");
    setStepState(step, StepState::Face);
    expectScaled("step reset");
    // Each skin is attached and the event queue run so its sheet is in force before checking. A
    // failed step is then tried under that skin, and the step is reset to Face for the next skin.
    for (const QString &skin : SkinChooser::skinNames) {
        ASSERT_TRUE(w.skins().attach(skin));
        QApplication::processEvents();
        expectScaled(qPrintable(skin));
        setStepState(step, StepState::Failed);
        expectScaled(qPrintable(skin + QStringLiteral(", step failed")));
        setStepState(step, StepState::Face);
    }
}

namespace {

// Gathers the texts a widget shows: the text of a button, label or line edit, a group box title,
// every combo box item and every tab caption. Any other kind of widget yields an empty list.
QStringList textsShownBy(QWidget *widget)
{
    QStringList texts;
    if (auto *b = qobject_cast<QAbstractButton *>(widget))
        texts << b->text();
    if (auto *l = qobject_cast<QLabel *>(widget))
        texts << l->text();
    if (auto *g = qobject_cast<QGroupBox *>(widget))
        texts << g->title();
    if (auto *e = qobject_cast<QLineEdit *>(widget))
        texts << e->text();
    if (auto *c = qobject_cast<QComboBox *>(widget))
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
    if (auto *t = qobject_cast<QTabBar *>(widget))
        for (int i = 0; i < t->count(); ++i)
            texts << t->tabText(i);
    return texts;
}

} // namespace

// Every character the window shows is drawn by the font it gets, including
// symbols that a Chinese font may list but leave blank ("℃").
TEST(DesktopFont, EveryCharacterTheWindowShowsIsDrawn)
{
    ProgramRig rig;
    frmTest &w = rig.makeWindow();
    ASSERT_TRUE(w.startUp());
    // Texts that appear later: readings and results.
    auto *temperature = w.control<QLineEdit>(QStringLiteral("Text_tADC_MV"));
    ASSERT_TRUE(temperature);
    // Filled in by hand so that the degree sign is among the characters checked.
    temperature->setText(QStringLiteral("25.0℃"));

    // Each distinct non-space character is checked once, with the font of the first widget found
    // showing it. The final checks ensure the sweep reached the degree sign and covered more than
    // 200 characters, so an empty sweep cannot pass.
    QSet<char32_t> checked;
    for (QWidget *widget : w.findChildren<QWidget *>()) {
        for (const QString &text : textsShownBy(widget)) {
            for (char32_t c : text.toUcs4()) {
                if (QChar::isSpace(c) || checked.contains(c))
                    continue;
                checked.insert(c);
                EXPECT_TRUE(drawsEvery(widget->font(), QString::fromUcs4(&c, 1)))
                    << "U+" << std::hex << unsigned(c) << " in \"" << text.toStdString() << "\" ("
                    << widget->objectName().toStdString() << ", " << widget->font().family().toStdString() << ")";
            }
        }
    }
    EXPECT_TRUE(checked.contains(U'℃'));
    EXPECT_GT(checked.size(), 200);
}

// At the designed size nothing sticks out of its frame or page, no two shown
// controls of one container overlap, and every caption fits its control.
TEST(DesignedCanvas, ControlsFitTheirContainersAndTheirCaptions)
{
    ProgramRig rig;
    frmTest &w = rig.makeWindow();
    ASSERT_TRUE(w.startUp());
    // Asserted first so that every geometry checked below is the designed one.
    ASSERT_EQ(w.clientArea()->size(), design::clientArea);

    const QList<QWidget *> controls = ProportionalLayout::controls(w.clientArea());
    // isHidden reports only whether the control itself was hidden, independent of whether the
    // window is on screen.
    auto shown = [&](QWidget *c) { return !c->isHidden(); };
    for (QWidget *c : controls) {
        if (!shown(c) || qobject_cast<TabControl *>(c->parentWidget()))
            continue; // pages sit on the tab control and are switched, not laid out
        const QString name = c->objectName();
        EXPECT_TRUE(QRect(QPoint(), c->parentWidget()->size()).contains(c->geometry()))
            << name.toStdString() << " sticks out of " << c->parentWidget()->objectName().toStdString();
        for (QWidget *other : controls) {
            // The other < c pointer comparison tests each pair of siblings only once.
            if (other != c && other->parentWidget() == c->parentWidget() && shown(other) && other < c) {
                EXPECT_FALSE(c->geometry().intersects(other->geometry()))
                    << name.toStdString() << " overlaps " << other->objectName().toStdString();
            }
        }
        const QFontMetrics fm(c->font());
        // Captions need margins: 12 pixels for a push button, and 24 for a group box title and for
        // other buttons. Word-wrapped labels are not checked.
        if (auto *b = qobject_cast<QPushButton *>(c)) {
            EXPECT_LE(fm.horizontalAdvance(b->text()) + 12, b->width()) << name.toStdString();
        } else if (auto *l = qobject_cast<QLabel *>(c); l && !l->wordWrap()) {
            EXPECT_LE(fm.horizontalAdvance(l->text()), l->width()) << name.toStdString();
        } else if (auto *g = qobject_cast<QGroupBox *>(c)) {
            EXPECT_LE(fm.horizontalAdvance(g->title()) + 24, g->width()) << name.toStdString();
        } else if (auto *a = qobject_cast<QAbstractButton *>(c)) {
            EXPECT_LE(fm.horizontalAdvance(a->text()) + 24, a->width()) << name.toStdString();
        }
    }
}
