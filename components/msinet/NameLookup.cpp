#include "components/msinet/NameLookup.h"

#include "platform/interfaces/OffThread.h"

#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace NameLookup
{

Outcome OutcomeOf(int gaiCode)
{
    switch (gaiCode) {
    case 0:
        return Outcome::Found;
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
        return Outcome::NoSuchName;
    default:
        // EAI_AGAIN (no answer in time, SERVFAIL), EAI_FAIL (the server refused or failed for good,
        // which says nothing of the name), EAI_SYSTEM, EAI_MEMORY ...
        return Outcome::NoAnswer;
    }
}

bool NeverExists(const QString& aceName)
{
    QString name = aceName.toLower();
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name == QLatin1String("invalid") || name.endsWith(QLatin1String(".invalid"));
}

Result Resolve(const QString& aceName)
{
    Result result;
    if (NeverExists(aceName)) {
        result.outcome = Outcome::NoSuchName;
        result.reason = QStringLiteral("names under \"invalid\" do not exist");
        return result;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    const QByteArray name = aceName.toLatin1();
    int rc = ::getaddrinfo(name.constData(), nullptr, &hints, &list);
    if (rc == EAI_BADFLAGS) {
        hints.ai_flags = 0;
        rc = ::getaddrinfo(name.constData(), nullptr, &hints, &list);
    }
    result.outcome = OutcomeOf(rc);
    if (rc != 0) {
        result.reason = QString::fromLocal8Bit(::gai_strerror(rc));
        return result;
    }
    for (const addrinfo* p = list; p != nullptr; p = p->ai_next) {
        QHostAddress address;
        if (p->ai_family == AF_INET || p->ai_family == AF_INET6)
            address.setAddress(p->ai_addr);
        if (!address.isNull() && !result.addresses.contains(address))
            result.addresses.append(address);
    }
    ::freeaddrinfo(list);
    if (result.addresses.isEmpty()) {
        result.outcome = Outcome::NoSuchName;
        result.reason = QStringLiteral("the name has no address");
    }
    return result;
}

std::shared_ptr<void> Start(const QString& aceName, QObject* receiver,
                            std::function<void(const Result&)> done)
{
    return OffThread::Run<Result>(
        receiver, [aceName] { return Resolve(aceName); }, std::move(done));
}

} // namespace NameLookup
