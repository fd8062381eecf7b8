/*
 * Builds the request for one ping from the values it is given, sending nothing and keeping no
 * state. The heartbeat format decides how the user's URL is rewritten: a suffix on its path,
 * replaced query items, or an endpoint path made from the site's host. Body and headers stay
 * empty, as the whole report travels in the URL.
 */
#include "monitor/outbound/HeartbeatText.h"

#include <QUrl>
#include <QUrlQuery>

namespace
{

QString withoutTrailingSlash(QString url)
{
    // Blanks go first, as one after the last slash would hide it from the loop.
    url = url.trimmed();
    while (url.endsWith('/'))
        url.chop(1);
    return url;
}

QString queryValue(const QString& text)
{
    // QUrlQuery leaves '+' and '&' alone in values; they must not read as a blank or a new pair.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

namespace HeartbeatText
{

QString GatusKey(const QString& group, const QString& name)
{
    // Each listed character becomes its own dash, so "a, b" gives "a--b". As underscores inside a
    // part are replaced too, the one joining the parts is the only one left: "tavisent" and
    // "Example.org" give "tavisent_example-org".
    const auto sanitize = [](const QString& text) {
        QString s = text.trimmed().toLower();
        for (QChar& c : s)
            if (QStringLiteral(" /_,.#+&").contains(c))
                c = '-';
        return s;
    };
    return sanitize(group) + '_' + sanitize(name);
}

QString GatusName(const QString& siteAddress)
{
    return SiteHost(siteAddress);
}

QString HealthchecksFailUrl(const QString& url)
{
    // The signal goes on the path; a query (a run id, a create flag) stays after it.
    QUrl u(url.trimmed(), QUrl::TolerantMode);
    // Text that does not parse has no path to extend, so the suffix is simply put at its end.
    if (!u.isValid())
        return withoutTrailingSlash(url) + QStringLiteral("/fail");
    QString path = u.path(QUrl::FullyEncoded);
    while (path.endsWith('/'))
        path.chop(1);
    // The path was read encoded, so it is set in strict mode; the default mode would encode its
    // percent signs a second time. "/abc/?rid=1" becomes "/abc/fail?rid=1".
    u.setPath(path + QStringLiteral("/fail"), QUrl::StrictMode);
    return u.toString(QUrl::FullyEncoded);
}

OutboundCall Ping(HeartbeatFormat format, const QString& url, const QString& siteAddress,
                  const CheckReport& report)
{
    OutboundCall call;
    switch (format) {
    case HeartbeatFormat::Healthchecks:
        call.operation = QStringLiteral("GET");
        call.url = report.up ? url.trimmed() : HealthchecksFailUrl(url);
        break;
    case HeartbeatFormat::Kuma: {
        call.operation = QStringLiteral("GET");
        QUrl u(url.trimmed(), QUrl::TolerantMode);
        QUrlQuery query(u);
        // Removed before the new values are appended, so none of the three appears twice. A query
        // "status=up&msg=OK&ping=&x=1" with a failure "timeout" after 250 ms becomes
        // "x=1&status=down&msg=timeout&ping=250".
        for (const char* key : {"status", "msg", "ping"})
            query.removeAllQueryItems(QLatin1String(key));
        QString text = query.toString(QUrl::FullyEncoded);
        if (!text.isEmpty())
            text += '&';
        // One pass: the message's percent signs are not places for the ping.
        text += QStringLiteral("status=%1&msg=%2&ping=%3")
                    .arg(report.up ? QStringLiteral("up") : QStringLiteral("down"),
                         queryValue(report.up ? QStringLiteral("OK") : report.message),
                         QString::number(report.milliseconds));
        u.setQuery(text, QUrl::StrictMode);
        call.url = u.toString(QUrl::FullyEncoded);
        break;
    }
    case HeartbeatFormat::Gatus: {
        call.operation = QStringLiteral("POST");
        QString query =
            QStringLiteral("success=%1").arg(report.up ? QStringLiteral("true") : QStringLiteral("false"));
        // The error is sent for a failed check only; success and duration always go.
        if (!report.up)
            query += QStringLiteral("&error=") + queryValue(report.message);
        query += QStringLiteral("&duration=%1ms").arg(report.milliseconds);
        call.url = withoutTrailingSlash(url) + QStringLiteral("/api/v1/endpoints/") +
                   QString::fromLatin1(QUrl::toPercentEncoding(
                       GatusKey(QLatin1String(kGatusGroup), GatusName(siteAddress)))) +
                   QStringLiteral("/external?") + query;
        break;
    }
    }
    return call;
}

} // namespace HeartbeatText
