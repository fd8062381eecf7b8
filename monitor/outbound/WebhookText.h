#pragma once

#include "monitor/alerts/AlertChannel.h"
#include "monitor/settings/OutboundOptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What a webhook is sent for one alert: the body and the request's own header lines (CRLF between
// them), without the bearer token.
struct WebhookRequest {
    QByteArray body;
    QString headers;
};

namespace WebhookText
{

// "down", "up", "test", "reminder", "warning".
QString EventName(AlertKind kind);
// "2026-12-25T16:04:05+01:00": ISO 8601 with the offset always written, never "Z".
QString IsoTime(const QDateTime& time);

// {"event":...,"url":...,"reason":...,"time":...,"outage_seconds":...}, in this order, on one line;
// outage_seconds is null but at a recovery, reason empty when none was given.
QByteArray Json(const AlertEvent& event);

// An ntfy message: a plain text body, a Title, a Priority (5 down, 3 up) and Tags.
WebhookRequest Ntfy(const AlertEvent& event);

WebhookRequest Request(WebhookFormat format, const AlertEvent& event);

// The Authorization line a bearer token goes in; empty for no token.
QString BearerLine(const QString& token);

// A header value out of any text: line breaks and other control characters become blanks, and text
// beyond ASCII is sent as an RFC 2047 encoded word, which ntfy reads.
QString HeaderValue(const QString& text);

} // namespace WebhookText
