#pragma once

#include <QByteArray>
#include <QString>

// What a caller adds to a request: its own header lines and a body.
namespace RequestExtras
{

// The operations a request may carry a body with.
bool TakesBody(const QString& operation);

// The caller's header lines, each "Name: value" with a token for a name, every one ended by CRLF;
// empty lines between them are dropped. Throws PlatformError 5 for a line without a name and a
// colon, a name the control writes itself (Host, Content-Length, Connection, Transfer-Encoding), a
// character below a blank other than a tab, or text beyond Latin-1: none of them may split the request
// or smuggle a second one into it.
QByteArray HeaderLines(const QString& requestHeaders);

// `request` (ending in its blank line) with `headers` (from HeaderLines) put before that blank line
// and `body` after it; an operation that takes a body says how long it is, even when it is empty.
QByteArray Extend(const QByteArray& request, const QByteArray& headers, const QByteArray& body,
                  bool withLength);

} // namespace RequestExtras
