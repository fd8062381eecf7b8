/*
 * Sends an alert's text to each computer name parsed from the settings' NetSendList, while
 * target() shows the Computers list joined with commas.
 */
#include "monitor/alerts/NetMessageChannel.h"

#include "monitor/alerts/AlertWording.h"
#include "monitor/rules/AlertText.h"
#include "platform/core/Messenger.h"

#include <QTimer>

NetMessageChannel::NetMessageChannel(const MonitorSettings& settings) : m_settings(settings) {}

QString NetMessageChannel::target() const
{
    return m_settings.Computers.join(QStringLiteral(", "));
}

QString NetMessageChannel::name() const
{
    return QStringLiteral("Network message");
}

void NetMessageChannel::send(const AlertEvent& event, const AlertOptions&,
                             std::function<void(ChannelResult)> done)
{
    const QString message = AlertWording::NetworkMessage(event);
    // A messenger that cannot be started is skipped by Send; the next computer still gets its message.
    for (const QString& name : AlertText::NetSendNames(m_settings.NetSendList))
        Messenger::Send(name, message);
    // Success is reported whatever Send did, and from the event loop, so `done` never runs inside
    // send(); with m_context as the timer's context, a channel destroyed first drops the call.
    QTimer::singleShot(0, &m_context, [done] { done({true, {}}); });
}
