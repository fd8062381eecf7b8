#pragma once

#include "monitor/alerts/AlertChannel.h"
#include "monitor/outbound/OutboundRequest.h"
#include "monitor/settings/OutboundOptions.h"

// The alert POSTed to a URL of the user's choice: a JSON document, or an ntfy message. The request
// goes through a transfer control of its own; a refusal, a 4xx or 5xx answer or no answer within the
// limit is the channel's failure, with its reason.
class WebhookChannel final : public AlertChannel
{
public:
    static constexpr int kTimeoutSeconds = 15;

    // `token`: where the optional bearer token is read from at each alert; none: no token at all.
    WebhookChannel(QString url, WebhookFormat format, TokenSource token,
                   int timeoutSeconds = kTimeoutSeconds);

    QString name() const override;
    QString target() const override;
    void send(const AlertEvent& event, const AlertOptions& options,
              std::function<void(ChannelResult)> done) override;

private:
    QString m_url;
    WebhookFormat m_format;
    TokenSource m_token;
    OutboundRequests m_requests;
};
