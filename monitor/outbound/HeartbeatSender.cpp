/*
 * Turns a check's report into one request and hands it to the request runner, which answers later
 * from the event loop. A failure becomes a diagnostic line; a success leaves no trace.
 */
#include "monitor/outbound/HeartbeatSender.h"

#include "platform/interfaces/Diagnostics.h"

HeartbeatSender::HeartbeatSender(QString url, HeartbeatFormat format, TokenSource token, int timeoutSeconds)
    : m_url(std::move(url)), m_format(format), m_token(std::move(token)), m_requests(timeoutSeconds)
{
}

void HeartbeatSender::Ping(const QString& siteAddress, const CheckReport& report)
{
    const QString peer = PeerOf(m_url);
    // Pings still waiting for their token count too. With four outstanding a fifth is dropped, not
    // queued.
    if (m_requests.Running() >= kMostRunning) {
        Diagnostic(
            QStringLiteral("heartbeat to %1 not sent: %2 earlier pings are still waiting for an answer")
                .arg(peer)
                .arg(m_requests.Running()));
        return;
    }
    // An empty token source makes Start send at once without asking the store.
    m_requests.Start(
        HeartbeatText::Ping(m_format, m_url, siteAddress, report),
        m_format == HeartbeatFormat::Gatus ? m_token : TokenSource(), [peer](const Result<void>& answered) {
            if (!answered)
                Diagnostic(QStringLiteral("heartbeat to %1 not sent: %2").arg(peer, answered.why()));
        });
}
