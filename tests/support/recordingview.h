/*
 * Layers recording over the in-memory operator view. Each override calls the base first, so the
 * base's own state still holds, and then notes the call in a per-kind map and in one ordered
 * events list. Tests read events for order and the maps for each control's last value.
 */
#pragma once

#include "view/controlnames.h"
#include "view/memoryoperatorview.h"

#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace rx::testsupport {

// The operator view without a window, recording what an operation shows in
// the order it shows it, with the last state of every button and timer.
class RecordingView : public MemoryOperatorView {
public:
    explicit RecordingView(const control::Catalogue &names = control::mainWindowCatalogue()) : MemoryOperatorView(names)
    {
    }

    void setButtonFace(const QString &button, ButtonFace face) override
    {
        MemoryOperatorView::setButtonFace(button, face);
        faces[button] = face;
        // The face enters events as its enumerator's integer value.
        events << QStringLiteral("face %1 %2").arg(button).arg(int(face));
    }
    void setControlEnabled(const QString &control, bool on) override
    {
        MemoryOperatorView::setControlEnabled(control, on);
        enabled[control] = on;
        events << QStringLiteral("enabled %1 %2").arg(control).arg(on);
    }
    void setText(const QString &control, const QString &text) override
    {
        MemoryOperatorView::setText(control, text);
        texts[control] = text;
        // Texts go into texts and textHistory but never into events, so events carry no text
        // changes.
        textHistory[control] << text;
    }
    void showStatus(const QString &text) override
    {
        MemoryOperatorView::showStatus(text);
        statuses << text;
        events << QStringLiteral("status ") + text;
    }
    void setProgressMaximum(int maximum) override
    {
        MemoryOperatorView::setProgressMaximum(maximum);
        progressMaximum = maximum;
        events << QStringLiteral("maximum %1").arg(maximum);
    }
    void setProgressValue(int value) override
    {
        MemoryOperatorView::setProgressValue(value);
        progress.push_back(value);
        events << QStringLiteral("progress %1").arg(value);
    }
    void setTimerRunning(const QString &timer, bool running) override
    {
        MemoryOperatorView::setTimerRunning(timer, running);
        timers[timer] = running;
        // Only a stop of Timer_adc is counted and logged; starts, and any other timer, update
        // timers alone.
        if (timer == control::Timer_adc && !running) {
            ++pollingStops;
            events << QStringLiteral("stop Timer_adc");
        }
    }
    void refreshRegisterGrid() override
    {
        MemoryOperatorView::refreshRegisterGrid();
        ++gridRefreshes;
        events << QStringLiteral("refresh grid");
    }
    void refreshOptionPage() override
    {
        MemoryOperatorView::refreshOptionPage();
        ++optionRefreshes;
        events << QStringLiteral("refresh options");
    }
    // Unlike the other overrides, this one never calls the base. It lets a test act through
    // onResponsive at each point where an operation calls it.
    void keepResponsive() override
    {
        ++responsiveCalls;
        if (onResponsive)
            onResponsive();
    }

    ButtonFace face(const QString &button) const { return buttonFace(button); }
    // Tells a face never set from a face set to any value, which face() cannot do.
    bool faceWasSet(const QString &button) const { return faces.count(button) > 0; }
    // Running, stopped, or never touched (nothing).
    std::optional<bool> timer(const QString &name) const
    {
        const auto it = timers.find(name);
        // nullopt means setTimerRunning never named this timer.
        return it == timers.end() ? std::nullopt : std::optional<bool>(it->second);
    }

    QStringList events;
    QStringList statuses;
    std::map<QString, ButtonFace> faces;
    std::map<QString, bool> enabled;
    std::map<QString, QString> texts; // the last text of each control
    std::map<QString, QStringList> textHistory;
    std::map<QString, bool> timers;
    // Every progress value in call order, duplicates kept.
    std::vector<int> progress;
    // Stays 0 until setProgressMaximum is called.
    int progressMaximum = 0;
    int pollingStops = 0, gridRefreshes = 0, optionRefreshes = 0, responsiveCalls = 0;
    // When empty, keepResponsive only counts.
    std::function<void()> onResponsive;
};

} // namespace rx::testsupport
