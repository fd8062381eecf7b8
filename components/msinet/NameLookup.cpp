#include "NameLookup.h"

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QRunnable>
#include <QThreadPool>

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

// The bond between a lookup on the worker and its receiver: dropping the handle (the request ended
// or went away) cuts it, so a late answer is never delivered to an object that is gone.
class Pending
{
public:
    QMutex mutex;
    QObject* receiver = nullptr; // only read and cleared under the mutex
    std::function<void(const Result&)> done;

    void cut()
    {
        QMutexLocker lock(&mutex);
        receiver = nullptr;
        done = nullptr;
    }
};

namespace
{
// The handle the caller holds: when it goes, the bond is cut.
struct Handle {
    explicit Handle(std::shared_ptr<Pending> b) : bond(std::move(b)) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { bond->cut(); }
    std::shared_ptr<Pending> bond;
};
} // namespace

std::shared_ptr<Pending> Start(const QString& aceName, QObject* receiver,
                               std::function<void(const Result&)> done)
{
    auto bond = std::make_shared<Pending>();
    bond->receiver = receiver;
    bond->done = std::move(done);
    auto handle = std::make_shared<Handle>(bond);
    QThreadPool::globalInstance()->start([bond, aceName] {
        const Result result = Resolve(aceName);
        QMutexLocker lock(&bond->mutex);
        // Only posted here, run on the receiver's thread: holding the lock meanwhile keeps the
        // receiver from going between the test and the post, and its going later drops the post.
        if (QObject* to = bond->receiver) {
            QMetaObject::invokeMethod(
                to,
                [bond, result] {
                    std::function<void(const Result&)> run;
                    {
                        QMutexLocker inner(&bond->mutex);
                        run = bond->done;
                    }
                    if (run)
                        run(result);
                },
                Qt::QueuedConnection);
        }
    });
    // The caller's handle shares the bond and cuts it when its last copy goes.
    return std::shared_ptr<Pending>(handle, bond.get());
}

} // namespace NameLookup
