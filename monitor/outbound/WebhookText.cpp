/*
 * Turns an alert into the body and header lines of a webhook request, without sending it. Request
 * chooses between a JSON document, which carries everything in the body, and an ntfy message,
 * which puts title, priority and tags in headers. Both write times through IsoTime. Free text
 * bound for a header, the title here and the token in BearerLine, passes through HeaderValue
 * first.
 */
#include "monitor/outbound/WebhookText.h"

#include "monitor/outbound/OutboundRequest.h"
#include "monitor/rules/AlertText.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace
{

// Compact matters, as the indented form would leave line breaks and blanks inside the brackets
// that are cut off.
QByteArray jsonString(const QString& text)
{
    // One string in an array, its brackets taken off: the escaping is Qt's.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

namespace WebhookText
{

QString EventName(AlertKind kind)
{
    // Down shares the return after the switch, so a value outside the enum reads as "down" too.
    switch (kind) {
    case AlertKind::Up:
        return QStringLiteral("up");
    case AlertKind::Test:
        return QStringLiteral("test");
    case AlertKind::Reminder:
        return QStringLiteral("reminder");
    case AlertKind::Warning:
        return QStringLiteral("warning");
    case AlertKind::Down:
        break;
    }
    return QStringLiteral("down");
}

QString IsoTime(const QDateTime& time)
{
    // The sign is written apart from the digits, which come from the absolute offset: -12600
    // seconds are 210 minutes, so "-03:30". Dividing the signed value would put a minus into both
    // parts.
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? '-' : '+') +
           QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar('0')).arg(minutes % 60, 2, 10, QChar('0'));
}

QByteArray Json(const AlertEvent& event)
{
    // The detail stands in for a missing reason, so the field is empty only when both are.
    const QString reason = event.reason.isEmpty() ? event.detail : event.reason;
    // A negative length means it is not known and gives null even at a recovery; zero is written
    // as 0.
    const QByteArray outage = event.kind == AlertKind::Up && event.outageSeconds >= 0
                                  ? QByteArray::number(event.outageSeconds)
                                  : QByteArrayLiteral("null");
    // Joined by hand to keep the documented order, since a QJsonObject sorts its keys.
    return "{\"event\":" + jsonString(EventName(event.kind)) + ",\"url\":" + jsonString(event.url.trimmed()) +
           ",\"reason\":" + jsonString(reason) + ",\"time\":" + jsonString(IsoTime(event.time)) +
           ",\"outage_seconds\":" + outage + "}";
}

WebhookRequest Ntfy(const AlertEvent& event)
{
    const QString site = SiteHost(event.url);
    const QString url = event.url.trimmed();
    const QString when = IsoTime(event.time);
    QString title;
    QString body;
    // Priority and tags start as those of an outage; Down and Reminder keep them, the other kinds
    // set both.
    QString priority = QStringLiteral("5");
    QString tags = QStringLiteral("rotating_light");
    switch (event.kind) {
    case AlertKind::Down:
        title = QStringLiteral("%1 is down").arg(site);
        // Both values go into a single arg call. Chained calls would take the "%2" of an escape
        // such as "%2F" in the address for a place.
        body = QStringLiteral("Web Site %1 is down, detected by Tavisent at %2.").arg(url, when);
        break;
    case AlertKind::Reminder:
        title = QStringLiteral("%1 is still down (reminder %2)").arg(site, QString::number(event.reminder));
        body = QStringLiteral("Web Site %1 is still down at %2.").arg(url, when);
        break;
    case AlertKind::Up:
        title = QStringLiteral("%1 is up").arg(site);
        body = event.outageSeconds >= 0 ? QStringLiteral("Web Site %1 is up again at %2, after %3 down.")
                                              .arg(url, when, AlertText::OutageLength(event.outageSeconds))
                                        : QStringLiteral("Web Site %1 is up again at %2.").arg(url, when);
        priority = QStringLiteral("3");
        tags = QStringLiteral("white_check_mark");
        break;
    case AlertKind::Test:
        title = QStringLiteral("Tavisent test alert for %1").arg(site);
        body = QStringLiteral("A test alert for %1, sent by Tavisent at %2.").arg(url, when);
        priority = QStringLiteral("3");
        tags = QStringLiteral("test_tube");
        break;
    case AlertKind::Warning:
        title = QStringLiteral("%1: warning").arg(site);
        body = QStringLiteral("Web Site %1 at %2: %3").arg(url, when, event.detail);
        priority = QStringLiteral("4");
        tags = QStringLiteral("warning");
        break;
    }
    if (!event.reason.isEmpty())
        body += QStringLiteral("\nReason: ") + event.reason;
    WebhookRequest request;
    request.body = body.toUtf8();
    // The title holds the site's host or typed address, so it may go beyond ASCII; a line break in
    // it would end the header line early.
    request.headers =
        QStringLiteral("Content-Type: text/plain; charset=utf-8\r\nTitle: %1\r\nPriority: %2\r\n"
                       "Tags: %3")
            .arg(HeaderValue(title), priority, tags);
    return request;
}

WebhookRequest Request(WebhookFormat format, const AlertEvent& event)
{
    if (format == WebhookFormat::Ntfy)
        return Ntfy(event);
    return WebhookRequest{Json(event), QStringLiteral("Content-Type: application/json")};
}

QString BearerLine(const QString& token)
{
    // Trimmed after the cleaning, so a token kept with a line break at its end loses it. A token
    // of blanks alone gives no line.
    const QString t = HeaderValue(token).trimmed();
    return t.isEmpty() ? QString() : QStringLiteral("Authorization: Bearer ") + t;
}

QString HeaderValue(const QString& text)
{
    QString clean = text;
    for (QChar& c : clean)
        if (c < ' ' || c == QChar(0x7f))
            c = ' ';
    // Plain ASCII goes out readable as it is; other text is encoded whole, so "Café" becomes
    // "=?UTF-8?B?Q2Fmw6k=?=".
    const bool ascii = std::all_of(clean.begin(), clean.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return clean;
    return QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(clean.toUtf8().toBase64()) +
           QStringLiteral("?=");
}

} // namespace WebhookText
