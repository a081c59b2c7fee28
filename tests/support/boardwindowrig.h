#pragma once

#include "board/ui/boardwindowentry.h"
#include "controlkinds.h"
#include "programrig.h"
#include "shell/guardedtimer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace rx::testsupport {

// A program as it ships, connected at start-up, with its board (Firmware)
// on the simulated socket; the step-2 board button has opened the board
// window (Window). Controls are driven by name; items by their box index.
template <class Window, class Firmware> struct BoardWindowRig {
    BoardWindowRig(const ProgramProfile &profile, std::uint32_t boardSeed) : rig(profile)
    {
        auto firmware = std::make_unique<Firmware>(rig.bench.sensor(), boardSeed);
        board = firmware.get();
        board->setNoiseCounts(0.0);
        rig.bench.useBoard(std::move(firmware));
        EXPECT_TRUE(rig.startUp());
        rig.click(QStringLiteral("Command_RX9K"));
        window = qobject_cast<Window *>(rig.app().boardEntry().boardWindow());
        EXPECT_NE(window, nullptr);
    }

    template <class T = QWidget> T *ctl(const QString &name)
    {
        T *c = window->template control<T>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    void click(const QString &name) { ctl<QAbstractButton>(name)->click(); }
    QString text(const QString &name) { return ctl<QLineEdit>(name)->text(); }
    static QString box(int index) { return control::element(QStringLiteral("Text_9k_data"), index); }
    QString item(int index) { return text(box(index)); }
    void type(int index, const QString &value) { ctl<QLineEdit>(box(index))->setText(value); }
    // The operator picks entry `index` of a list.
    void choose(const QString &list, int index)
    {
        auto *c = ctl<QComboBox>(list);
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    // One tick of a window timer after its interval has passed.
    void tick(const QString &timer)
    {
        auto *t = ctl<shell::GuardedTimer>(timer);
        rig.wait(t->interval());
        ASSERT_TRUE(t->fire());
    }
    shell::StepState state(const QString &button) { return shell::stepState(ctl(button)); }
    QString status() { return window->statusText(); }
    // The loop current once the board's output has settled.
    double loopCurrent()
    {
        rig.wait(2000);
        return rig.bench.adapter().trueOutput(rig.now());
    }
    // The socket's supply off and on again: the board keeps what it saved.
    void powerCycle()
    {
        rig.bench.answer(QStringLiteral("POWER_OFF!"));
        rig.wait(500);
        rig.bench.answer(rig.profile.currentLoopCommand);
    }
    // Every name of the window's catalogue is exactly one control of its kind.
    void expectCatalogueMatches(const control::Catalogue &names)
    {
        for (const auto &entry : names.allNames()) {
            const QList<QObject *> found = window->centralWidget()->template findChildren<QObject *>(entry.name);
            ASSERT_EQ(found.size(), 1) << entry.name.toStdString();
            EXPECT_TRUE(isOfKind(found.front(), entry.kind)) << entry.name.toStdString();
        }
    }

    ProgramRig rig;
    Firmware *board = nullptr;
    Window *window = nullptr;
};

} // namespace rx::testsupport
