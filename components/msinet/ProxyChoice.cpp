#include "components/msinet/ProxyChoice.h"

#include "platform/interfaces/Diagnostics.h"
#include "platform/interfaces/ProxyNotice.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QRegularExpression>
#include <QSet>

namespace
{

// The port curl takes for a proxy named without one.
constexpr quint16 kDefaultProxyPort = 1080;

// The lower-case variable, else its upper-case twin, as curl reads them; `name` says which was read.
QString variable(const char* lower, const char* upper, const char** name = nullptr)
{
    QString value = qEnvironmentVariable(lower).trimmed();
    if (name)
        *name = lower;
    if (value.isEmpty()) {
        value = qEnvironmentVariable(upper).trimmed();
        if (name)
            *name = upper;
    }
    return value;
}

// Says once per variable and value that it was not understood, and returns the note a failure
// carries for it. The value itself is not written: it may hold the proxy's password.
QString notUnderstood(const char* name, const QString& value, const QString& why)
{
    static QSet<QString> said;
    const QString key = QString::fromLatin1(name) + QLatin1Char('=') + value;
    if (!said.contains(key)) {
        said.insert(key);
        Diagnostic(QStringLiteral("the proxy variable %1 is not used: %2; checks that it would have sent "
                                  "through a proxy go straight to the server")
                       .arg(QString::fromLatin1(name), why));
    }
    return QStringLiteral("%1: %2 %3").arg(ProxyNotice::NotUnderstood(), QLatin1String(name), why);
}

// A proxy variable's value with "http://" in front where it names no scheme, as curl reads it.
QString withScheme(const QString& value)
{
    return value.contains(QStringLiteral("://")) ? value : QStringLiteral("http://") + value;
}

// A proxy as a variable names it: "http://user:password@host:port/", "host:port" or "host". Only
// HTTP proxies are used; any other kind leaves the choice empty.
ProxyChoice parseProxy(const QString& value)
{
    const QUrl url(withScheme(value), QUrl::TolerantMode);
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

    // A variable of this request's own kind that cannot be understood is not handed to the system's
    // lookup, which would take a mangled proxy from it: the request goes straight, and says why.
    const char* own[2] = {secure ? "https_proxy" : "http_proxy", secure ? "HTTPS_PROXY" : "HTTP_PROXY"};
    {
        const char* name = own[0];
        const QString value = variable(own[0], own[1], &name);
        if (const Result<void> usable = value.isEmpty() ? Result<void>() : CheckProxyValue(value); !usable) {
            ProxyChoice direct;
            direct.problem = notUnderstood(name, value, usable.why());
            return direct;
        }
    }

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
    QString problem;
    for (const auto& [lower, upper] : {std::pair{own[0], own[1]}, std::pair{"all_proxy", "ALL_PROXY"}}) {
        const char* name = lower;
        const QString value = variable(lower, upper, &name);
        if (value.isEmpty())
            continue;
        // This request's own variable was checked above: only all_proxy, the last, can fail here.
        if (const Result<void> usable = CheckProxyValue(value); !usable) {
            problem = notUnderstood(name, value, usable.why());
            continue;
        }
        return parseProxy(value);
    }
    ProxyChoice direct;
    direct.problem = problem;
    return direct;
}

Result<void> CheckProxyValue(const QString& value)
{
    const QString text = withScheme(value.trimmed());
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid()) {
        static const QRegularExpression port(QStringLiteral("^[^/]*://[^/]*:([^/:@\\]]*)(/.*)?$"));
        const QRegularExpressionMatch m = port.match(text);
        if (m.hasMatch() && !m.captured(1).isEmpty())
            return Failure{QStringLiteral("its port is not a number from 1 to 65535")};
        return Failure{QStringLiteral("it is not a proxy address")};
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http"))
        return Failure{QStringLiteral("it names a %1 proxy, and only HTTP proxies can be used").arg(scheme)};
    if (url.host().isEmpty())
        return Failure{QStringLiteral("it names no proxy host")};
    if (url.port() == 0)
        return Failure{QStringLiteral("its port is not a number from 1 to 65535")};
    return {};
}

QByteArray ProxyVariablesNow()
{
    QByteArray all;
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
        all += qgetenv(name) + '\0';
    return all;
}

const ProxyChoice& ProxyMemo::For(const QUrl& target, qint64 nowMs)
{
    const QString address = target.toString(QUrl::FullyEncoded);
    QByteArray variables = ProxyVariablesNow();
    if (!m_known || address != m_address || variables != m_variables || nowMs - m_atMs >= kLookAgainMs) {
        m_choice = ChooseProxy(target);
        m_address = address;
        m_variables = std::move(variables);
        m_atMs = nowMs;
        m_known = true;
    }
    return m_choice;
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
