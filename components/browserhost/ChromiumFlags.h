#pragma once

#include <QByteArray>
#include <QList>

// The proxy variables that curl and the desktop use, as this process sees them; the lower-case
// name wins over the upper-case one. Empty where unset.
struct ProxyVariables {
    QByteArray http;    // http_proxy
    QByteArray https;   // https_proxy
    QByteArray all;     // all_proxy: for either scheme that has none of its own
    QByteArray noProxy; // no_proxy: hosts and domains reached directly, "," between them
    static ProxyVariables FromEnvironment();
};

// The engine's proxy switches for those variables: none when no proxy is set (the engine then asks
// the desktop itself), otherwise a fixed proxy per scheme and the bypass list. A name in no_proxy
// covers the host and every host below it ("example.org" and ".example.org" alike); "*" means no
// proxy at all. Loopback addresses never go through a proxy, as in any browser.
QList<QByteArray> ProxyFlags(const ProxyVariables& proxy);

// The engine's command line for the probe browser, added to what QTWEBENGINE_CHROMIUM_FLAGS already
// holds. The sandbox stays on, except for a process running as root, where the engine cannot start
// with it. No background traffic of the engine's own: the probe must see only the watched page's.
// The proxy switches come in only where the existing flags name no proxy of their own.
QByteArray ChromiumFlags(const QByteArray& existing, bool runsAsRoot, const ProxyVariables& proxy = {});
