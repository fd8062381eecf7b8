#pragma once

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

    bool Direct() const { return host.isEmpty(); }
    // "host:port", the form the messages name it in.
    QString Authority() const;
};

ProxyChoice ChooseProxy(const QUrl& target);

// True when the no_proxy list `list` exempts `host` (as written in the URL) on `port`.
bool NoProxyMatches(const QString& list, const QString& host, int port);
