#include "monitor/window/StatusPanels.h"

#include "monitor/rules/DateFormats.h"
#include "monitor/rules/TickSchedule.h"
#include "monitor/window/Accessibility.h"
#include "monitor/window/ClockPanel.h"
#include "monitor/window/FormLayout.h"
#include "platform/core/Clock.h"
#include "platform/core/DueTimer.h"

#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QWidget>

#include <algorithm>

StatusPanels::StatusPanels(QWidget* window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("StatusPanels"));
    m_bar = new QStatusBar(window);
    m_bar->setObjectName(QStringLiteral("SB1"));
    m_bar->setSizeGripEnabled(false);
    m_bar->setGeometry(0, window->height() - Px(300), window->width(), Px(300));
    // The status bar keeps the desktop's own face colour over the painted background.
    m_bar->setAutoFillBackground(true);
    for (int i = 0; i < 4; ++i) {
        // The clock's panel draws its characters from layouts made once (ClockPanel.h).
        m_panels[i] = i == 3 ? new ClockPanel(m_bar) : new QLabel(m_bar);
        m_panels[i]->setObjectName(QStringLiteral("SB1_Panel%1").arg(i + 1));
        NamePanelForScreenReaders(m_panels[i], i);
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_bar->addWidget(m_panels[i], i == 1 ? 1 : 0);
    }
    m_panels[0]->setMinimumWidth(Px(1000));
    m_panels[2]->setMinimumWidth(Px(1100));
    // The clock's panel keeps one width, so the time changing each second repaints that panel
    // alone instead of laying the whole status bar out again.
    QLabel* clock = m_panels[3];
    clock->setFixedWidth(
        std::max(Px(1200), clock->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 PM")) +
                               2 * clock->frameWidth() + 2 * clock->margin() + 4));
    m_panels[1]->setText(StatusText(JobState::Idle));

    // The clock is armed for the moment the next second turns rather than polling, on the wall
    // clock, so a clock set or a resumed machine shows the new time at once. It runs only while the
    // window can be seen; until then the panel shows the time once.
    m_clock = new DueTimer(QStringLiteral("Timer3"), this);
    connect(m_clock, &DueTimer::timeout, this, &StatusPanels::Timer3_Timer);
    Timer3_Timer();

    // Panel 3 is a date panel: the status bar keeps it current by itself, past midnight too. It
    // wakes at midnight and at once when the wall clock is set; the clock's tick notices a change of
    // time zone that moves the date.
    m_date = new DueTimer(QStringLiteral("datePanel"), m_bar);
    connect(m_date, &DueTimer::timeout, this, &StatusPanels::showDate);
    showDate();

    window->installEventFilter(this);
}

void StatusPanels::SetText(int panel, const QString& text)
{
    m_panels.at(size_t(panel - 1))->setText(text);
}

void StatusPanels::Timer3_Timer()
{
    const QDateTime now = CurrentClock().Now();
    SetText(4, FormatTime12(now));
    // A new time zone moves the local date without setting the clock: the date follows at once.
    if (m_panels[2]->text() != FormatDateMDY(now))
        showDate();
    // Once a second, just after the second turns, so the panel never shows a stale second.
    if (m_clock->IsActive())
        m_clock->Start(TickSchedule::MsUntilNextSecond(TickSchedule::MsIntoSecond()));
}

void StatusPanels::showDate()
{
    const QDateTime now = CurrentClock().Now();
    SetText(3, FormatDateMDY(now));
    if (!m_window->isVisible())
        return;
    const int64_t untilMidnight = TickSchedule::MsUntilNextDay(now, TickSchedule::MsIntoSecond());
    m_date->Start(std::clamp<int64_t>(untilMidnight, 0, 3'600'000));
}

bool StatusPanels::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::Show) {
        // The clock's panel keeps the size the status bar gave it: a label whose size is fixed both
        // ways changes its text without laying the status bar out again each second. It paints its
        // own background, so the bar beneath it is not painted again either.
        QLabel* clock = m_panels[3];
        if (clock->height() > 0 && clock->minimumHeight() != clock->maximumHeight()) {
            clock->setFixedHeight(clock->height());
            clock->setAutoFillBackground(true);
        }
        if (!m_clock->IsActive()) {
            m_clock->Start(0);
            Timer3_Timer();
        }
        showDate();
    } else if (event->type() == QEvent::Hide && !m_window->isVisible()) {
        // A window minimised onto the task bar is still "visible" to Qt and keeps its clock; the tray
        // hides it for real.
        m_clock->Stop();
        m_date->Stop();
    }
    return false;
}

// The window's width is fixed and the state's panel needs its room ("Running in safe mode"): while
// there is a note, it stands in the user name's place, in the brief text, with the whole note in its
// tooltip (and the tray's tip).
void StatusPanels::ShowNote(const QString& note, const QString& brief)
{
    if (!m_note && !note.isEmpty()) {
        // Made the first time there is something to say, so the status bar is otherwise as it was.
        m_note = new QLabel(m_bar);
        m_note->setObjectName(QStringLiteral("SB1_Note"));
        m_note->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_note->setMinimumWidth(m_panels[0]->minimumWidth());
        m_bar->insertWidget(0, m_note);
    }
    if (m_note) {
        m_note->setText(brief.isEmpty() ? note : brief);
        m_note->setToolTip(note);
        m_note->setVisible(!note.isEmpty());
        m_panels[0]->setVisible(note.isEmpty());
    }
}
