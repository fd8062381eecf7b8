#pragma once

#include "monitor/job/JobState.h"

#include <QObject>
#include <array>

class DueTimer;
class QLabel;
class QStatusBar;
class QWidget;

// The window's status bar: the user's name, the job's state, the date and a clock, and beside the state
// a page check's note while there is one. Nothing of the window can be seen while it sits in the tray:
// the clock and the date stop then, and when the window comes back they show the time at once and tick
// again from the next second.
class StatusPanels : public QObject
{
    Q_OBJECT

public:
    explicit StatusPanels(QWidget* window);

    QStatusBar* Bar() const { return m_bar; }
    // 1-based, as the status bar numbers its panels.
    void SetText(int panel, const QString& text);
    // "certificate ends in 3 days" beside the state; empty takes it away.
    void ShowNote(const QString& note, const QString& brief);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Timer3_Timer();
    void showDate();

    QWidget* m_window;
    QStatusBar* m_bar = nullptr;       // SB1
    std::array<QLabel*, 4> m_panels{}; // panels 1..4 at indexes 0..3
    DueTimer* m_clock = nullptr;       // Timer3: the clock in panel 4
    DueTimer* m_date = nullptr;        // the date in panel 3
    QLabel* m_note = nullptr;          // made the first time a page check has something to say
};
