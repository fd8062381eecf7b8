#pragma once

// What a failed check says when a proxy variable could not be understood: the check went straight
// to the server, and a network that needs the proxy then looks like an outage. The transfer control
// puts NotUnderstood() into the failure's description (ResponseInfo); whatever tells the user why an
// alert went out takes its reason from AlertReason. Header-only: the component and the monitor share
// the words without sharing code.

#include <QString>

namespace ProxyNotice
{

inline QString NotUnderstood()
{
    return QStringLiteral("the proxy setting was not understood");
}

// The reason to give for a failed check with this description, or an empty text when the proxy
// setting played no part.
inline QString AlertReason(const QString& responseInfo)
{
    return responseInfo.contains(NotUnderstood()) ? NotUnderstood() : QString();
}

} // namespace ProxyNotice
