#pragma once

#include "monitor/alerts/AlertChannel.h"
#include "platform/core/Result.h"

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <optional>

// Desktop notifications through the desktop's notification server (org.freedesktop.Notifications on
// the session bus). An outage shows a critical notification that stays until dismissed, with an
// "Open" action that brings the window forward; its recovery replaces it with a normal one. Every
// call is asynchronous: a missing or silent server costs the alert nothing but one Diagnostic line.
class NotificationChannel final : public QObject, public AlertChannel
{
    Q_OBJECT

public:
    // The desktop entry the notifications name, so the desktop shows the program's name and icon.
    static constexpr const char* kDesktopEntry = "org.tavisent.tavisent";
    // How long an answer from the server is waited for, from the event loop.
    static constexpr int kAnswerWaitMs = 5000;

    // `open` brings the window forward; it runs when the person picks "Open".
    // On the session bus, reached at the first notification.
    explicit NotificationChannel(std::function<void()> open);

    QString name() const override;
    void send(const AlertEvent& event, const AlertOptions& options,
              std::function<void(ChannelResult)> done) override;

    // Asks whether a notification server answers; `answer` hears that one does, else what the person
    // is told. Returns at once; `answer` runs from the event loop while `context` lives.
    static void AskForServer(QObject* context, const std::function<void(Result<void> answered)>& answer);

private slots:
    void actionInvoked(uint id, const QString& key);
    void notificationClosed(uint id, uint reason);
    void activationToken(uint id, const QString& token);

private:
    QDBusConnection& bus();

    std::function<void()> m_open;
    std::optional<QDBusConnection> m_bus;
    bool m_listening = false;
    // The notification of the outage in progress, which its recovery replaces; 0: none shown.
    uint m_outageId = 0;
    // The outage's notification is on its way; what replaces it waits for its id.
    bool m_outagePending = false;
    std::function<void()> m_afterOutage;
    // Every notification of ours still on screen, for the actions the server reports.
    QList<uint> m_shown;
};
