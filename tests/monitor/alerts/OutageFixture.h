#pragma once

#include "monitor/alerts/AlertPause.h"
#include "monitor/alerts/OutageReminders.h"
#include "platform/interfaces/IInet.h"
#include "tests/scenarios/extras/ExtrasFixture.h"

#include <QStringList>

// The window watching http://localhost/ through a scripted transfer control, with the local message
// box and the sound switched on and a reminder every 10 minutes, as stored by a person before the
// start. What the alerts said is read from the boxes shown; the clock moves by hand.
class OutageWindow : public ExtrasWindow
{
protected:
    void SetUp() override
    {
        Sandbox::WriteAll(sb.SettingsFile(),
                          "[Settings]\nWebSite=http://localhost/\nCheckMinutes=1\nFailMinutes=1\n"
                          "DisplayMessage=1\nPlaySound=1\n\n[Options]\nRemindMinutes=" +
                              QByteArray::number(remindMinutes()) + "\n");
        ExtrasWindow::SetUp();
    }
    virtual int remindMinutes() const { return 10; }

    OutageReminders* reminders() const
    {
        return ui->find<OutageReminders>(QStringLiteral("OutageReminders"));
    }
    AlertPause* pause() const { return ui->find<AlertPause>(QStringLiteral("AlertPause")); }

    void startUp()
    {
        ui->start();
        ASSERT_NE(inet, nullptr) << "Start made no check";
        inet->Report(IInet::icResponseCompleted);
        ASSERT_EQ(ui->state(), StatusText(JobState::Safe));
    }
    // The next check, a minute on, finds the server refusing connections.
    void goesDown()
    {
        advanceClock(61);
        ASSERT_TRUE(inet->executing) << "no check was due";
        inet->Report(IInet::icError, IInet::ErrorCannotConnect);
        ASSERT_EQ(ui->state(), StatusText(JobState::Alert));
    }
    // The check after the fail interval finds it answering again.
    void comesUp()
    {
        advanceClock(121);
        ASSERT_TRUE(inet->executing) << "no check was due";
        inet->Report(IInet::icResponseCompleted);
        ASSERT_EQ(ui->state(), StatusText(JobState::Safe));
    }
    // Time passes; the reminder and pause timers look, as they do at the moments they were armed for.
    void later(int64_t seconds)
    {
        clock.AdvanceSeconds(seconds);
        pause()->Tick();
        reminders()->Tick();
    }
    // The subjects of the alerts shown since the last call, in order.
    QStringList subjects()
    {
        // A local message is shown from the event loop, once the outage has been declared.
        QCoreApplication::sendPostedEvents();
        QStringList said;
        for (size_t i = m_boxesRead; i < boxes.size(); ++i)
            if (boxes[i].prompt.startsWith(QLatin1String("Message Subject:")))
                said << boxes[i].prompt.section(QStringLiteral("\r\n"), 0, 0);
        m_boxesRead = boxes.size();
        return said;
    }
    // The alarm ticked (the window showed its other picture); returns the tones it played meanwhile.
    size_t tonesOfOneTick()
    {
        const size_t before = tones.size();
        const QIcon start = form->windowIcon();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sameIcon(form->windowIcon(), start); }, 3000))
            << "the alarm did not tick";
        return tones.size() - before;
    }

    static inline const QString kAlert = QStringLiteral("Message Subject:   Web Alert");
    static QString reminder(int n)
    {
        return QStringLiteral("Message Subject:   Web Alert (reminder %1)").arg(n);
    }

private:
    size_t m_boxesRead = 0;
};
