#include "monitor/rules/AlertReason.h"

#include "platform/interfaces/IInet.h"
#include "platform/interfaces/ProxyNotice.h"

#include <QRegularExpression>

namespace
{

// The transfer control's descriptions read "<what>: <detail>"; the detail names the peer and the limit.
QString detailOf(const QString& info)
{
    const qsizetype colon = info.indexOf(QStringLiteral(": "));
    return colon < 0 ? QString() : info.mid(colon + 2);
}

// "within 20 seconds" in the detail: the limit that passed.
QString limitOf(const QString& detail)
{
    static const QRegularExpression within(QStringLiteral("within (\\d+) seconds"));
    const QRegularExpressionMatch m = within.match(detail);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

namespace AlertReason
{

QString Text(const CheckEnd& end)
{
    if (!end.page.isEmpty())
        return end.page;
    // A check that went direct because a proxy variable made no sense says so, not what the direct
    // attempt met.
    if (QString proxy = ProxyNotice::AlertReason(end.info); !proxy.isEmpty())
        return proxy;
    if (end.state == IInet::icResponseCompleted) {
        const QString status = end.info.trimmed();
        return status.isEmpty() ? QString() : QStringLiteral("HTTP ") + status;
    }
    if (end.state != IInet::icError)
        return {};
    const QString detail = detailOf(end.info);
    // Through a proxy the proxy's own words say more than the site's, which it may never have reached.
    if (detail.contains(QStringLiteral("proxy"))) {
        QString said = detail;
        if (said.startsWith(QStringLiteral("the proxy ")))
            said = said.mid(10);
        return QStringLiteral("proxy: ") + said;
    }
    switch (end.number) {
    case IInet::ErrorNameNotResolved:
        return QStringLiteral("server name not resolved");
    case IInet::ErrorCannotConnect:
        if (detail.contains(QStringLiteral("refused")))
            return QStringLiteral("connection refused");
        if (const QString limit = limitOf(detail); !limit.isEmpty())
            return QStringLiteral("no connection within %1 s").arg(limit);
        break;
    case IInet::ErrorTimeout:
        if (const QString limit = limitOf(detail); !limit.isEmpty())
            return QStringLiteral("no complete answer within %1 s").arg(limit);
        break;
    default:
        break;
    }
    // A failure the control did not describe still says which it was.
    return end.info.isEmpty() ? QStringLiteral("error %1").arg(end.number) : end.info;
}

QString Line(const QString& reason)
{
    return reason.isEmpty() ? QString() : QStringLiteral("Reason: ") + reason;
}

} // namespace AlertReason
