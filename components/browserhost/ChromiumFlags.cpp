#include "components/browserhost/ChromiumFlags.h"

#include <QHostAddress>
#include <QUrl>

namespace
{

QByteArray variable(const char* lower, const char* upper)
{
    const QByteArray value = qgetenv(lower).trimmed();
    return value.isEmpty() ? qgetenv(upper).trimmed() : value;
}

// "http://user:secret@proxy.example:3128/" as the engine names a proxy: "http://proxy.example:3128".
// Empty when the text names no host.
QByteArray proxyServer(const QByteArray& value)
{
    if (value.isEmpty())
        return {};
    const QUrl url = QUrl::fromEncoded(value.contains("://") ? value : "http://" + value);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    QByteArray server = url.scheme().toLatin1() + "://" + host;
    if (url.port() > 0)
        server += ':' + QByteArray::number(url.port());
    return server;
}

bool isAddressRule(const QByteArray& entry)
{
    if (entry.contains('/'))
        return true; // a network in CIDR notation
    QHostAddress address;
    return address.setAddress(
        QString::fromLatin1(entry.startsWith('[') ? entry.mid(1, entry.size() - 2) : entry));
}

} // namespace

ProxyVariables ProxyVariables::FromEnvironment()
{
    return {variable("http_proxy", "HTTP_PROXY"), variable("https_proxy", "HTTPS_PROXY"),
            variable("all_proxy", "ALL_PROXY"), variable("no_proxy", "NO_PROXY")};
}

QList<QByteArray> ProxyFlags(const ProxyVariables& proxy)
{
    const QByteArray http = proxyServer(proxy.http.isEmpty() ? proxy.all : proxy.http);
    const QByteArray https = proxyServer(proxy.https.isEmpty() ? proxy.all : proxy.https);
    if (http.isEmpty() && https.isEmpty())
        return {};

    QList<QByteArray> bypass;
    for (QByteArray entry : proxy.noProxy.split(',')) {
        entry = entry.trimmed().toLower();
        if (entry == "*")
            return {"--no-proxy-server"};
        while (entry.startsWith("*."))
            entry.remove(0, 1);
        if (entry.startsWith('.'))
            entry.remove(0, 1);
        if (entry.isEmpty() || entry.contains(';') || entry.contains(' '))
            continue;
        bypass << entry;
        if (!isAddressRule(entry))
            bypass << "*." + entry;
    }

    QList<QByteArray> rules;
    if (!http.isEmpty())
        rules << "http=" + http;
    if (!https.isEmpty())
        rules << "https=" + https;
    QList<QByteArray> flags{"--proxy-server=" + rules.join(';')};
    if (!bypass.isEmpty())
        flags << "--proxy-bypass-list=" + bypass.join(';');
    return flags;
}

QByteArray ChromiumFlags(const QByteArray& existing, bool runsAsRoot, const ProxyVariables& proxy)
{
    QList<QByteArray> flags = existing.simplified().split(' ');
    flags.removeAll(QByteArray());
    QList<QByteArray> ours = {"--disable-background-networking", "--disable-component-update"};
    if (runsAsRoot)
        ours << "--no-sandbox";
    const bool ownProxy = std::any_of(flags.cbegin(), flags.cend(), [](const QByteArray& flag) {
        return flag.startsWith("--proxy-server") || flag.startsWith("--no-proxy-server") ||
               flag.startsWith("--proxy-pac-url") || flag.startsWith("--proxy-auto-detect");
    });
    if (!ownProxy)
        ours << ProxyFlags(proxy);
    for (const QByteArray& flag : ours)
        if (!flags.contains(flag))
            flags << flag;
    return flags.join(' ');
}
