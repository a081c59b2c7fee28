/*
 * Checks the control-name catalogue against each program's real main window. Every catalogued name
 * must match exactly one control of its kind, and every register-map field name must be
 * catalogued. Any unknown name must reach the unknown-control handler from both the memory view
 * and the window's view. UnknownNames swaps that handler for a collector while it lives.
 */
#include "chip/registermap.h"
#include "controlkinds.h"
#include "programrig.h"
#include "shell/guardedtimer.h"
#include "view/controlnames.h"
#include "view/memoryoperatorview.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace rx;
using rx::testsupport::isOfKind;
using rx::testsupport::ProgramRig;

namespace {

// Collects what the views report instead of failing the test at once.
class UnknownNames {
public:
    UnknownNames()
    {
        control::setUnknownControlHandler([this](const QString &name, const char *) { names << name; });
    }
    // The destructor puts back a handler that fails the running test, so reports made after the
    // collector is gone are still caught.
    ~UnknownNames()
    {
        control::setUnknownControlHandler([](const QString &name, const char *what) {
            ADD_FAILURE() << "no control named \"" << name.toStdString() << "\" (" << what << ")";
        });
    }
    QStringList names;
};

class ControlCatalogue : public ::testing::TestWithParam<const char *> {
protected:
    // Each parameter builds its own rig from the profile of that id, so the ids listed below must
    // name existing profiles.
    ProgramRig rig{*ProgramProfile::byId(QString::fromLatin1(GetParam()))};
};

INSTANTIATE_TEST_SUITE_P(Programs, ControlCatalogue, ::testing::Values("rx40m", "rx9kw"));

TEST_P(ControlCatalogue, EveryNameIsAControlOfItsKindInTheWindow)
{
    const std::vector<control::Entry> names = control::allNames();
    // A floor on the catalogue's size, so an emptied catalogue cannot pass the loop below with
    // nothing to check.
    ASSERT_GT(names.size(), 200u);
    for (const control::Entry &entry : names) {
        const QList<QObject *> found = rig.window().clientArea()->findChildren<QObject *>(entry.name);
        // Exactly one match is required: zero means the control is missing, and two or more mean
        // the name is ambiguous in the client area.
        ASSERT_EQ(found.size(), 1) << entry.name.toStdString() << " names " << found.size() << " controls";
        EXPECT_TRUE(isOfKind(found.front(), entry.kind))
            << entry.name.toStdString() << " is a " << found.front()->metaObject()->className();
    }
}

// The option page's fields are named by the register map; the catalogue
// must know every one, or the views would refuse them.
TEST_P(ControlCatalogue, KnowsEveryFieldOfTheRegisterMap)
{
    for (const chip::BitField &field : chip::optionPageFields()) {
        const QString name = QString::fromLatin1(field.control.data(), qsizetype(field.control.size()));
        EXPECT_TRUE(control::isKnown(name)) << name.toStdString();
    }
}

// A misspelt name is reported by both views, never passed over in silence.
TEST_P(ControlCatalogue, AMisspeltNameIsReportedByBothViews)
{
    // Appending an underscore gives a name one character off a real one.
    const QString misspelt = control::Command_XUJS + QStringLiteral("_");
    MemoryOperatorView memory;
    OperatorView &window = rig.window().view();
    const std::function<void(OperatorView &)> uses[] = {
        [&](OperatorView &v) { v.setText(misspelt, QStringLiteral("x")); },
        [&](OperatorView &v) { v.text(misspelt); },
        [&](OperatorView &v) { v.setValue(misspelt, 1); },
        [&](OperatorView &v) { v.setButtonFace(misspelt, ButtonFace::Green); },
        [&](OperatorView &v) { v.setControlEnabled(misspelt, false); },
        [&](OperatorView &v) { v.setTimerRunning(misspelt, true); },
    };
    for (OperatorView *view : {static_cast<OperatorView *>(&memory), &window}) {
        for (const auto &use : uses) {
            // A fresh collector for each call, so every single operation must report the misspelt
            // name exactly once.
            UnknownNames unknown;
            use(*view);
            EXPECT_EQ(unknown.names, QStringList{misspelt});
        }
    }
    // Known names, including an in-range array element on the memory view, must report nothing.
    UnknownNames none;
    window.setText(control::Text_bs_vjl, QStringLiteral("1"));
    memory.setText(control::element(control::Text_ds, 3), QStringLiteral("1"));
    EXPECT_TRUE(none.names.isEmpty()) << none.names.join(u' ').toStdString();
}

TEST(ControlNames, ArrayElementsAreKnownOnlyWithinTheirRange)
{
    EXPECT_TRUE(control::isKnown(control::element(control::Text_ds, 0)));
    EXPECT_TRUE(control::isKnown(control::element(control::Text_ds, 3)));
    // Text_ds has elements 0 to 3 here, so index 4 is outside its range.
    EXPECT_FALSE(control::isKnown(control::element(control::Text_ds, 4)));
    EXPECT_FALSE(control::isKnown(control::Text_ds)) << "an array is addressed by its elements";
    EXPECT_TRUE(control::isKnown(control::Label_Q5));
    EXPECT_FALSE(control::isKnown(control::element(control::Label_Q, 4)));
    // A non-numeric index is rejected rather than read as some element.
    EXPECT_FALSE(control::isKnown(QStringLiteral("Text_ds(x)")));
}

} // namespace
