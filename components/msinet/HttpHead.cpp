#include "components/msinet/HttpHead.h"

#include "platform/interfaces/IInet.h"

#include <QList>

namespace HttpHead
{

qsizetype End(const QByteArray& bytes, qsizetype start, qsizetype from)
{
    const qsizetype size = bytes.size();
    for (qsizetype i = bytes.indexOf('\n', qMax(start, from)); i >= 0; i = bytes.indexOf('\n', i + 1)) {
        if (i + 1 < size && bytes[i + 1] == '\n')
            return i + 2;
        if (i + 2 < size && bytes[i + 1] == '\r' && bytes[i + 2] == '\n')
            return i + 3;
    }
    return -1;
}

qsizetype NextSearchFrom(const QByteArray& bytes, qsizetype start)
{
    return qMax(start, bytes.size() - 2);
}

int Status(QByteArrayView head, QString* info)
{
    const qsizetype eol = head.indexOf('\n');
    const QByteArrayView line = head.first(eol < 0 ? head.size() : eol).trimmed();
    if (!line.startsWith("HTTP/"))
        return 0;
    const qsizetype space = line.indexOf(' ');
    if (space < 0)
        return 0;
    const QByteArrayView rest = line.sliced(space + 1).trimmed();
    const QByteArrayView digits = rest.first(qMin<qsizetype>(3, rest.size()));
    bool ok = false;
    const int code = digits.toInt(&ok);
    if (!ok || digits.size() != 3 || code < 100 || (rest.size() > 3 && rest[3] != ' '))
        return 0;
    *info = QString::fromLatin1(rest).trimmed();
    return code;
}

bool IsInterim(int status)
{
    return status >= 100 && status < 200 && status != 101;
}

QByteArray Field(QByteArrayView head, QByteArrayView name, bool* found)
{
    if (found != nullptr)
        *found = false;
    // Past the status line, one field a line.
    qsizetype at = head.indexOf('\n');
    while (at >= 0 && at + 1 < head.size()) {
        const qsizetype begin = at + 1;
        at = head.indexOf('\n', begin);
        const QByteArrayView line = head.sliced(begin, (at < 0 ? head.size() : at) - begin);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (found != nullptr)
            *found = true;
        return line.sliced(colon + 1).trimmed().toByteArray();
    }
    return {};
}

namespace
{

// The error types of a Proxy-Status field ("proxy; error=dns_error; details=..."), one entry per
// proxy on the way.
QList<QByteArray> proxyStatusErrors(const QByteArray& value)
{
    QList<QByteArray> errors;
    for (const QByteArray& member : value.split(',')) {
        for (const QByteArray& parameter : member.split(';')) {
            const QByteArray p = parameter.trimmed();
            if (p.startsWith("error="))
                errors << p.mid(6).trimmed().toLower();
        }
    }
    return errors;
}

} // namespace

int32_t ProxyFailure(QByteArrayView head, int status, bool tunnel)
{
    // The two ways proxies say in so many words what went wrong: the standard Proxy-Status field and
    // Squid's own X-Squid-Error.
    const QList<QByteArray> errors = proxyStatusErrors(Field(head, "Proxy-Status"));
    const QByteArray squid = Field(head, "X-Squid-Error");
    const bool marked = !errors.isEmpty() || !squid.isEmpty();
    const bool nameUnknown = squid.startsWith("ERR_DNS_FAIL") || errors.contains("dns_error") ||
                             errors.contains("dns_timeout") || errors.contains("destination_not_found");

    if (tunnel) {
        if (status >= 200 && status < 300)
            return 0;
    } else {
        if (status < 400)
            return 0;
        // A proxy names itself in Via on everything it passes on, so an error answer without it was
        // written by the proxy: tinyproxy's "500 Unable to connect", for one, which it gives alike
        // for a name it cannot resolve and for a site that refuses it.
        bool via = false;
        Field(head, "Via", &via);
        if (via && !marked)
            return 0;
    }
    return nameUnknown ? IInet::ErrorNameNotResolved : IInet::ErrorCannotConnect;
}

} // namespace HttpHead
