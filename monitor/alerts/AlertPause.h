#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class QTimer;

// "Pause Alerts": for a while, or until resumed, no alert leaves the machine and no alarm sounds,
// while the checks, the window and the logs go on. The time comes from the program's clock.
class AlertPause : public QObject
{
    Q_OBJECT

public:
    explicit AlertPause(QObject* parent = nullptr);

    // Pauses for this many minutes from now; a pause in progress is replaced.
    void PauseFor(int minutes);
    void PauseUntilResumed();
    // Ends a pause in progress at once.
    void Resume();

    bool Paused() const;
    // The pause's end; invalid when not paused or paused until resumed.
    QDateTime Until() const;
    bool UntilResumed() const { return m_paused && m_untilResumed; }
    // "until 05:07:41 PM" or "until resumed"; empty when not paused.
    QString UntilText() const;

    // While paused: writes on the terminal that `what` was held back, and answers true.
    bool HoldBack(const QString& what) const;

    // The pause's timer: ends a pause whose time has come (a test calls it after moving the clock).
    void Tick();

signals:
    // Paused, moved or resumed: what the tray tip and the menu say has changed.
    void changed();
    // The pause is over (its time came, or Resume): alerts go out again.
    void ended();

private:
    void begin(const QDateTime& until, bool untilResumed);
    void arm();
    void end(const QString& why);

    QTimer* m_timer = nullptr;
    bool m_paused = false;
    bool m_untilResumed = false;
    QDateTime m_until;
};
