/*
 * Sends an alert as one POST and translates the request's outcome into the channel's result. The
 * text comes from WebhookText, while the request runner adds the token and reports back later from
 * the event loop. If the channel is destroyed first, the call is abandoned and the caller's
 * callback does not run.
 */
#include "monitor/outbound/WebhookChannel.h"

#include <QUrl>

#include "monitor/outbound/WebhookText.h"

#include "platform/interfaces/Diagnostics.h"

WebhookChannel::WebhookChannel(QString url, WebhookFormat format, TokenSource token, int timeoutSeconds)
    : m_url(std::move(url)), m_format(format), m_token(std::move(token)), m_requests(timeoutSeconds)
{
}

QString WebhookChannel::target() const
{
    // The peer the request goes to; the path and any secret in the address stay out of sight.
    const QUrl url(m_url);
    // A port the URL does not name reads as -1, and the host then stands alone.
    return url.port() < 0 ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
}

QString WebhookChannel::name() const
{
    return m_format == WebhookFormat::Ntfy ? QStringLiteral("ntfy") : QStringLiteral("Webhook");
}

void WebhookChannel::send(const AlertEvent& event, const AlertOptions&,
                          std::function<void(ChannelResult)> done)
{
    const WebhookRequest request = WebhookText::Request(m_format, event);
    const QString peer = PeerOf(m_url);
    // The callback runs after this method has returned, so it holds its own copies of the peer and
    // name.
    m_requests.Start(OutboundCall{m_url, QStringLiteral("POST"), request.body, request.headers}, m_token,
                     [done = std::move(done), peer, name = name()](const Result<void>& answered) {
                         if (answered) {
                             done(ChannelResult{true, {}});
                             return;
                         }
                         // The same text serves the diagnostic and the result, for example: the
                         // answer was "404 Not Found" (example.org).
                         const QString said = QStringLiteral("%1 (%2)").arg(answered.why(), peer);
                         Diagnostic(QStringLiteral("%1 alert not sent: %2").arg(name, said));
                         done(ChannelResult{false, said});
                     });
}
