#pragma once

#include "meters/ui/form1moren.h"
#include "shell/guardedtimer.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;

namespace rx {
class AdapterLink;
}
namespace rx::shell {
class frmTest;
}

namespace rx::meters {

// The adapter page's two meter frames (tab 0 of the main window), the meter
// timers that drive the live displays Text_VOL and Text_AMP, and the button
// "脱机" that opens the tool-defaults window.
class MeterPage : public QObject {
    Q_OBJECT
public:
    static constexpr int tickIntervalMs = 200;

    // Lives beside the window (not as its child) and goes before it.
    explicit MeterPage(shell::frmTest &window);
    ~MeterPage() override;

    // Full read, full write.
    void Command_A_READ_Click();
    void Command_V_READ_Click();
    void Command_A_WRITE_Click();
    void Command_V_WRITE_Click();
    // Captures of the raw reading.
    void Command_CJ_A_ADL_Click();
    void Command_CJ_A_ADH_Click();
    void Command_CJ_V_ADL_Click();
    void Command_CJ_V_ADH_Click();
    // Single writes.
    void Command_WR_A_ADL_Click();
    void Command_WR_A_ADH_Click();
    void Command_WR_A_DSL_Click();
    void Command_WR_A_DSH_Click();
    void Command_WR_V_ADL_Click();
    void Command_WR_V_ADH_Click();
    void Command_WR_V_DSL_Click();
    void Command_WR_V_DSH_Click();
    // Live meters.
    void Timer_amp_Timer();
    void Timer_VOT_Timer();
    // Opens the tool-defaults window, or brings it to the front.
    void Command_tuoji_Click();

    shell::GuardedTimer *Timer_amp() const { return ammeter_.timer; }
    shell::GuardedTimer *Timer_VOT() const { return voltmeter_.timer; }
    Form1_moren *toolDefaults() const { return toolDefaults_; }

private:
    struct Meter {
        QString prefix;   // "A_" or "V_"
        QString rangeLow; // step-2 range fields the full read fills
        QString rangeHigh;
        QString targetLow; // adapter's stored target points
        QString targetHigh;
        QString liveDisplay; // Text_AMP or Text_VOL
        int firstReadMs;     // the ammeter's first read has a shorter time-out
        int tickMs;
        shell::GuardedTimer *timer = nullptr;
    };

    void buildFrame(Meter &meter, int index, const QString &caption, const QString &valueCaption, QRect place);
    void wire(const QString &button, void (MeterPage::*handler)());
    QLineEdit *field(const Meter &meter, const QString &point) const;
    QLineEdit *windowText(const QString &name) const;

    void fullRead(Meter &meter);
    void fullWrite(Meter &meter);
    void writePoint(Meter &meter, const QString &point);
    void capture(Meter &meter, const QString &point);
    void tick(Meter &meter, bool ammeter);

    shell::frmTest &window_;
    AdapterLink &link_;
    Meter ammeter_;
    Meter voltmeter_;
    QPointer<Form1_moren> toolDefaults_;
};

} // namespace rx::meters
