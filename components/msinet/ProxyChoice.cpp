#include "ProxyChoice.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QRegularExpression>

namespace
{

// The port curl takes for a proxy named without one.
constexpr quint16 kDefaultProxyPort = 1080;

// The lower-case variable, else its upper-case twin, as curl reads them.
QString variable(const char* lower, const char* upper)
{
    QString value = qEnvironmentVariable(lower).trimmed();
    if (value.isEmpty())
        value = qEnvironmentVariable(upper).trimmed();
    return value;
}

// A proxy as a variable names it: "http://user:password@host:port/", "host:port" or "host". Only
// HTTP proxies are used; any other kind leaves the choice empty.
ProxyChoice parseProxy(const QString& value)
{
    QString text = value;
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("http://"));
    const QUrl url(text, QUrl::TolerantMode);
    ProxyChoice choice;
    if (!url.isValid() || url.scheme().toLower() != QStringLiteral("http") || url.host().isEmpty())
        return choice;
    choice.host = url.host(QUrl::FullyEncoded);
    choice.port = quint16(url.port(kDefaultProxyPort));
    choice.user = url.userName(QUrl::FullyDecoded);
    choice.password = url.password(QUrl::FullyDecoded);
    return choice;
}

} // namespace

QString ProxyChoice::Authority() const
{
    const QString name = host.contains(':') ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1:%2").arg(name).arg(port);
}

ProxyChoice ChooseProxy(const QUrl& target)
{
    const QString scheme = target.scheme().toLower();
    const bool secure = scheme == QStringLiteral("https");
    if (NoProxyMatches(variable("no_proxy", "NO_PROXY"), target.host(QUrl::FullyEncoded),
                       target.port(secure ? 443 : 80)))
        return {};

    for (const QNetworkProxy& proxy : QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(target))) {
        if (proxy.type() != QNetworkProxy::HttpProxy || proxy.hostName().isEmpty())
            continue;
        ProxyChoice choice;
        choice.host = proxy.hostName();
        // libproxy hands on "http://host" without a port as port 0.
        choice.port = proxy.port() != 0 ? proxy.port() : kDefaultProxyPort;
        choice.user = proxy.user();
        choice.password = proxy.password();
        return choice;
    }

    // What the system lookup does not read. Its own variables come first again: it drops a value
    // written without "http://".
    const char* own[2] = {secure ? "https_proxy" : "http_proxy", secure ? "HTTPS_PROXY" : "HTTP_PROXY"};
    for (const auto& [lower, upper] : {std::pair{own[0], own[1]}, std::pair{"all_proxy", "ALL_PROXY"}}) {
        const QString value = variable(lower, upper);
        if (value.isEmpty())
            continue;
        const ProxyChoice choice = parseProxy(value);
        if (!choice.Direct())
            return choice;
    }
    return {};
}

bool NoProxyMatches(const QString& list, const QString& host, int port)
{
    QString name = host.toLower();
    if (name.endsWith('.'))
        name.chop(1);
    const QHostAddress address(name);
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (const QString& item : list.split(separators, Qt::SkipEmptyParts)) {
        QString entry = item.toLower();
        if (entry == QStringLiteral("*"))
            return true;
        if (entry.contains('/')) {
            // A network, "10.0.0.0/8".
            const QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(entry);
            if (!address.isNull() && !subnet.first.isNull() && address.isInSubnet(subnet))
                return true;
            continue;
        }
        // "[::1]:8080", "[::1]", "name:8080", "10.0.0.1:8080"; a bare IPv6 address has more colons.
        int entryPort = -1;
        QString portText;
        if (entry.startsWith('[')) {
            const qsizetype close = entry.indexOf(']');
            if (close < 0)
                continue;
            const QString rest = entry.mid(close + 1);
            entry = entry.mid(1, close - 1);
            if (rest.startsWith(':'))
                portText = rest.mid(1);
        } else if (entry.count(':') == 1) {
            portText = entry.section(':', 1);
            entry = entry.section(':', 0, 0);
        }
        if (!portText.isEmpty()) {
            bool ok = false;
            entryPort = portText.toInt(&ok);
            if (!ok)
                continue;
        }
        if (entryPort >= 0 && entryPort != port)
            continue;
        const QHostAddress entryAddress(entry);
        if (!entryAddress.isNull()) {
            if (!address.isNull() && entryAddress.isEqual(address))
                return true;
            continue;
        }
        // A domain: the host itself and every name under it. An address is no name under a domain.
        if (!address.isNull())
            continue;
        if (entry.startsWith('*'))
            entry.remove(0, 1);
        if (entry.startsWith('.'))
            entry.remove(0, 1);
        if (entry.endsWith('.'))
            entry.chop(1);
        if (!entry.isEmpty() && (name == entry || name.endsWith('.' + entry)))
            return true;
    }
    return false;
}
