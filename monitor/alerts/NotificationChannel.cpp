#include "monitor/alerts/NotificationChannel.h"

#include "monitor/alerts/AlertWording.h"
#include "platform/core/AppPaths.h"
#include "platform/interfaces/Diagnostics.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <utility>

namespace
{

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString OpenAction = QStringLiteral("open");

enum Urgency : uchar { Low = 0, Normal = 1, Critical = 2 };

QString noServer(const QString& error)
{
    return QStringLiteral("no desktop notification server answers (%1)").arg(error);
}

} // namespace

NotificationChannel::NotificationChannel(std::function<void()> open) : m_open(std::move(open))
{
    setObjectName(QStringLiteral("NotificationChannel"));
}

QDBusConnection& NotificationChannel::bus()
{
    if (!m_bus)
        m_bus = QDBusConnection::sessionBus();
    if (!m_listening) {
        m_listening = true;
        // Any sender: the server's unique name is not known before it first answers.
        m_bus->connect(QString(), Path, Interface, QStringLiteral("ActionInvoked"), this,
                       SLOT(actionInvoked(uint, QString)));
        m_bus->connect(QString(), Path, Interface, QStringLiteral("NotificationClosed"), this,
                       SLOT(notificationClosed(uint, uint)));
    }
    return *m_bus;
}

QString NotificationChannel::name() const
{
    return QStringLiteral("Desktop notification");
}

void NotificationChannel::send(const AlertEvent& event, std::function<void(ChannelResult)> done)
{
    // The outage stays on screen until the person has seen it; the rest is news that may go.
    const bool outage = event.kind == AlertKind::Down || event.kind == AlertKind::Reminder;
    const bool replaces = event.kind == AlertKind::Up || event.kind == AlertKind::Reminder;
    if (replaces && m_outagePending) {
        m_afterOutage = [this, event, done] { send(event, done); };
        return;
    }
    if (outage)
        m_outagePending = true;
    const AlertWording::Text text = AlertWording::Notification(event);
    const uint replacesId = replaces ? m_outageId : 0;
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(outage ? Critical : Normal)));
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry));
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    call << AppTitle() << replacesId << QString() << text.subject << text.body
         << QStringList{OpenAction, QStringLiteral("Open")} << hints << int(outage ? 0 : -1);
    if (event.kind == AlertKind::Up)
        m_outageId = 0;

    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call, kAnswerWaitMs), this);
    const QString url = event.url;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, done, outage, url] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        ChannelResult result{true, {}};
        if (reply.isError()) {
            result = {false, noServer(reply.error().message())};
            Diagnostic(QStringLiteral("no desktop notification shown for %1: %2").arg(url, result.why));
        } else {
            const uint id = reply.value();
            if (!m_shown.contains(id))
                m_shown.append(id);
            if (outage)
                m_outageId = id;
        }
        done(result);
        if (outage) {
            m_outagePending = false;
            if (m_afterOutage)
                std::exchange(m_afterOutage, {})();
        }
    });
}

void NotificationChannel::AskForServer(QObject* context,
                                       const std::function<void(Result<void> answered)>& answer)
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetServerInformation"));
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kAnswerWaitMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, answer] {
        watcher->deleteLater();
        answer(watcher->isError() ? Failure{noServer(watcher->error().message())} : Result<void>());
    });
}

void NotificationChannel::actionInvoked(uint id, const QString& key)
{
    if (!m_shown.contains(id))
        return;
    // Clicking the notification itself means the same on servers that offer no buttons.
    if ((key == OpenAction || key == QStringLiteral("default")) && m_open)
        m_open();
}

void NotificationChannel::notificationClosed(uint id, uint /*reason*/)
{
    m_shown.removeAll(id);
}
