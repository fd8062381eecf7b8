#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// The proxy a request goes through, as the desktop names it: Qt's system proxy lookup first (with
// libproxy, which reads the desktop's settings where a plugin for them is installed, and
// http_proxy, https_proxy and no_proxy in either case), then what curl also reads and that lookup
// leaves out: all_proxy / ALL_PROXY, a value without "http://", and no_proxy entries that name a
// whole domain ("example.org" for www.example.org), "*" for every host, or a port.
struct ProxyChoice {
    // Empty: straight to the server.
    QString host;
    quint16 port = 0;
    QString user;
    QString password;

    // A proxy variable that was set but not understood, so the request goes straight to the server
    // ("the proxy setting was not understood: ..."); said with a failure. Empty when none.
    QString problem;

    bool Direct() const { return host.isEmpty(); }
    // "host:port", the form the messages name it in.
    QString Authority() const;
};

ProxyChoice ChooseProxy(const QUrl& target);

// Whether a proxy variable's value names an HTTP proxy, or why it cannot be used.
Result<void> CheckProxyValue(const QString& value);

// The values of every variable that decides the proxy, as they are now.
QByteArray ProxyVariablesNow();

// The proxy of the last address asked for, looked up again only when the address or a proxy
// variable changed, or after kLookAgainMs (the desktop's own settings may change meanwhile). The
// lookup through the desktop costs more than the rest of a check on loopback.
class ProxyMemo
{
public:
    static constexpr qint64 kLookAgainMs = 5 * 60 * 1000;
    // `nowMs` is a monotonic clock reading.
    const ProxyChoice& For(const QUrl& target, qint64 nowMs);

private:
    QString m_address;
    QByteArray m_variables;
    qint64 m_atMs = 0;
    bool m_known = false;
    ProxyChoice m_choice;
};

// True when the no_proxy list `list` exempts `host` (as written in the URL) on `port`.
bool NoProxyMatches(const QString& list, const QString& host, int port);
