#include "platform/resume/ResumeWatch.h"

#include "platform/core/DueTimer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>

namespace
{
class ResumeListener : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    void PrepareForSleep(bool goingToSleep)
    {
        // The same signal says "going to sleep" (true) and "awake again" (false).
        if (!goingToSleep)
            NoticeClockSet();
    }
};
} // namespace

void WatchForResume()
{
    static ResumeListener* listener = nullptr;
    if (listener)
        return;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    listener = new ResumeListener(QCoreApplication::instance());
    // Adding the match is not waited for; only the login manager's own name is listened to.
    bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), listener,
                SLOT(PrepareForSleep(bool)));
}

#include "ResumeWatch.moc"
