#include "monitor/window/frmTavisent.h"
#include "monitor/window/frmTavisentControls.h"

#include "monitor/rules/DateFormats.h"
#include "monitor/rules/TickSchedule.h"
#include "platform/core/Clock.h"
#include "platform/core/DueTimer.h"

#include <QLabel>
#include <QShowEvent>

#include <algorithm>

// Nothing of the window can be seen while it sits in the tray: the clock and the date stop, and
// when the window comes back they show the time at once and tick again from the next second.

void frmTavisent::showDate()
{
    const QDateTime now = CurrentClock().Now();
    SetStatusPanelText(3, FormatDateMDY(now));
    if (!isVisible())
        return;
    const int64_t untilMidnight = TickSchedule::MsUntilNextDay(now, TickSchedule::MsIntoSecond());
    m_ui->datePanel->Start(std::clamp<int64_t>(untilMidnight, 0, 3'600'000));
}

void frmTavisent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The clock's panel keeps the size the status bar gave it: a label whose size is fixed both
    // ways changes its text without laying the status bar out again each second. It paints its
    // own background, so the bar beneath it is not painted again either.
    QLabel* clock = m_ui->SB1Panels[3];
    if (clock->height() > 0 && clock->minimumHeight() != clock->maximumHeight()) {
        clock->setFixedHeight(clock->height());
        clock->setAutoFillBackground(true);
    }
    if (!m_ui->Timer3->IsActive()) {
        m_ui->Timer3->Start(0);
        Timer3_Timer();
    }
    showDate();
}

void frmTavisent::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A window minimised onto the task bar is still "visible" to Qt and keeps its clock; the tray
    // hides it for real.
    if (isVisible())
        return;
    m_ui->Timer3->Stop();
    m_ui->datePanel->Stop();
}
