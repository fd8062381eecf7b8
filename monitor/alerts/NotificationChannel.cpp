#include "monitor/alerts/NotificationChannel.h"

#include "monitor/alerts/AlertWording.h"
#include "platform/core/AppPaths.h"
#include "platform/interfaces/Diagnostics.h"

#include <QDBusError>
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

QString noBus(const QDBusConnection& bus)
{
    const QDBusError error = bus.lastError();
    return QStringLiteral("there is no session bus to reach a notification server on (%1)")
        .arg(error.isValid() ? error.message() : QStringLiteral("not connected"));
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
        m_bus->connect(QString(), Path, Interface, QStringLiteral("ActivationToken"), this,
                       SLOT(activationToken(uint, QString)));
    }
    return *m_bus;
}

QString NotificationChannel::name() const
{
    return QStringLiteral("Desktop notification");
}

void NotificationChannel::send(const AlertEvent& event, const AlertOptions&,
                               std::function<void(ChannelResult)> done)
{
    // The outage stays on screen until the person has seen it; the rest is news that may go.
    const bool outage = event.kind == AlertKind::Down || event.kind == AlertKind::Reminder;
    const bool replaces = event.kind == AlertKind::Up || event.kind == AlertKind::Reminder;
    if (replaces && m_outagePending) {
        // The notification reads no option, so the deferred one needs none.
        m_afterOutage = [this, event, done] { send(event, AlertOptions{}, done); };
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

    const QString url = event.url;
    auto finish = [this, done, outage, url](const QString& failure, uint id) {
        ChannelResult result{true, {}};
        if (!failure.isEmpty()) {
            result = {false, failure};
            Diagnostic(QStringLiteral("no desktop notification shown for %1: %2").arg(url, result.why));
        } else {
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
    };
    // Without a session bus there is no call to wait for (Qt hands back an empty one that never
    // finishes): the channel fails now, from the event loop as every answer comes.
    if (!bus().isConnected()) {
        const QString why = noBus(bus());
        QMetaObject::invokeMethod(
            this, [finish, why] { finish(why, 0); }, Qt::QueuedConnection);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call, kAnswerWaitMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, finish] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError())
            finish(noServer(reply.error().message()), 0);
        else
            finish({}, reply.value());
    });
}

void NotificationChannel::AskForServer(QObject* context,
                                       const std::function<void(Result<void> answered)>& answer)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        const QString why = noBus(QDBusConnection::sessionBus());
        QMetaObject::invokeMethod(
            context, [answer, why] { answer(Failure{why}); }, Qt::QueuedConnection);
        return;
    }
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
    // The signals are accepted from any sender and also tell of other programs' notifications; ids
    // not handed to us are ignored.
    if (!m_shown.contains(id))
        return;
    // Clicking the notification itself means the same on servers that offer no buttons.
    if ((key == OpenAction || key == QStringLiteral("default")) && m_open)
        m_open();
}

void NotificationChannel::activationToken(uint id, const QString& token)
{
    // The server sends the compositor's leave to come forward just before the action: Qt's Wayland
    // plugin hands it over (xdg-activation) at the window's next activation, which the action asks
    // for. Elsewhere nothing reads it.
    if (m_shown.contains(id) && !token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
}

void NotificationChannel::notificationClosed(uint id, uint /*reason*/)
{
    // Only the list forgets the id; m_outageId stays, so a recovery after a dismissal still names
    // the old notification.
    m_shown.removeAll(id);
}
