#pragma once

// The main window with its chip pages on the simulated bench: connected to
// the adapter, the board powered on the current loop and the chip in
// command mode, as step 3 leaves it.

#include "chip/ui/chippage.h"
#include "chip/ui/registergrid.h"
#include "programrig.h"
#include "shell/stepstate.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <memory>

namespace rx::chipuitest {

struct ChipWindow {
    ChipWindow() : page(&rig.app().chipPage()) {}

    bool startAndActivate()
    {
        if (!window().startUp())
            return false;
        const bool powered = rig.link.Comm_Send(QStringLiteral("AVS_MA1"), 800) == QStringLiteral("OK");
        const bool active = rig.link.Comm_Send(QStringLiteral("SEND_ACT!"), 500) == QStringLiteral("OK");
        rig.bench.adapter().clearLog();
        return powered && active;
    }

    shell::frmTest &window() { return rig.window(); }
    template <class T = QPushButton> T *control(const QString &name) { return window().control<T>(name); }
    chip::RamImage &image() { return window().state().ram_image; }
    sim::SimChip &chip() { return rig.bench.chip(); }
    qint64 now() { return rig.bench.nowMs(); }
    QTableWidget *grid() { return page->grid().grid(); }
    QTableWidgetItem *cell(int address) { return grid()->item(address / 16 + 1, address % 16 + 1); }

    testsupport::ProgramRig rig;
    chip::ui::ChipPage *page;
};

} // namespace rx::chipuitest
