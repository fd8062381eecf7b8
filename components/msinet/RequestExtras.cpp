/*
 * Checks what a caller adds to an HTTP request and splices it in. HeaderLines turns the caller's
 * text into finished header bytes or throws, and Extend puts those bytes and a body into a request
 * already written. Extend checks nothing itself, so its headers must come from HeaderLines.
 */
#include "components/msinet/RequestExtras.h"

#include "platform/interfaces/PlatformError.h"

#include <QStringList>

#include <algorithm>

namespace
{

[[noreturn]] void refuse(const QString& line, const QString& why)
{
    // Both texts go in with one arg call, so a "%2" inside the quoted header is not taken for a
    // placeholder.
    throw PlatformError(5, QStringLiteral("Invalid procedure call or argument: the request header \"%1\" %2")
                               .arg(line.left(60), why));
}

bool tokenCharacter(QChar c)
{
    // Blank and colon are not in the set, so "Name : x" is refused.
    static const QString others = QStringLiteral("!#$%&'*+-.^_`|~");
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || others.contains(c);
}

} // namespace

namespace RequestExtras
{

bool TakesBody(const QString& operation)
{
    return operation == QStringLiteral("POST") || operation == QStringLiteral("PUT");
}

QByteArray HeaderLines(const QString& requestHeaders)
{
    static const QStringList ours = {QStringLiteral("host"), QStringLiteral("content-length"),
                                     QStringLiteral("connection"), QStringLiteral("transfer-encoding")};
    QByteArray lines;
    for (const QString& line : requestHeaders.split(QStringLiteral("\r\n"))) {
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            refuse(line, QStringLiteral("is not of the form \"Name: value\""));
        const QString name = line.left(colon);
        if (!std::all_of(name.begin(), name.end(), tokenCharacter))
            refuse(line, QStringLiteral("has a name that is no header name"));
        if (ours.contains(name.toLower()))
            refuse(line, QStringLiteral("names a header the control writes itself"));
        // The split took out CRLF pairs only; a lone CR or LF is still in the line and is caught
        // here.
        for (QChar c : line) {
            if ((c < ' ' && c != '\t') || c == QChar(0x7f))
                refuse(line, QStringLiteral("holds a control character"));
            if (c.unicode() > 0xff)
                refuse(line, QStringLiteral("holds a character beyond Latin-1"));
        }
        lines += line.toLatin1() + "\r\n";
    }
    return lines;
}

// The last CRLF of "Host: a", CRLF, CRLF is cut off, the new header lines follow "Host: a", and
// the CRLF comes back before the body.
QByteArray Extend(const QByteArray& request, const QByteArray& headers, const QByteArray& body,
                  bool withLength)
{
    // The request ends in the CRLF of its last header and the CRLF of the blank line.
    QByteArray out = request.left(request.size() - 2) + headers;
    if (withLength)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return out + "\r\n" + body;
}

} // namespace RequestExtras
