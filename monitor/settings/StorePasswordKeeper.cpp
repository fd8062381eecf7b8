/*
 * Reads and writes passwords in a secret store, passing each store call through ComponentCall so
 * that its outcome reaches the caller as a Result. Read answers later from the event loop, Write
 * calls back before it returns, and PasswordFor returns its answer directly.
 */
#include "monitor/settings/StorePasswordKeeper.h"

#include "platform/core/ComponentCall.h"
#include "secrets/ISecretStore.h"

#include <QTimer>

StorePasswordKeeper::StorePasswordKeeper(std::unique_ptr<ISecretStore> store,
                                         std::unique_ptr<ISecretStore> alertStore)
    : m_store(std::move(store)), m_alertStore(std::move(alertStore))
{
}

StorePasswordKeeper::StorePasswordKeeper(std::unique_ptr<ISecretStore> store, QString service)
    : m_store(std::move(store)), m_service(std::move(service))
{
}

// Defaulted here because ISecretStore is only declared in the header, and unique_ptr needs the
// complete type to delete it.
StorePasswordKeeper::~StorePasswordKeeper() = default;

void StorePasswordKeeper::Read(const QString& account, ReadDone done)
{
    // From the event loop, so the asker (the dialog) is on screen before a slow store answers.
    std::weak_ptr<bool> alive = m_alive;
    // The account and callback are copied, as the caller's may be gone by then. The expiry test
    // must come before any member is used; after the keeper's end, done is not called.
    QTimer::singleShot(0, [this, alive, account, done] {
        if (alive.expired())
            return;
        done(ComponentCall([&] { return m_store->ReadPassword(m_service, account); }));
    });
}

void StorePasswordKeeper::Write(const QString& account, const QString& password, WriteDone done)
{
    done(ComponentCall([&] { m_store->WritePassword(m_service, account, password); }));
}

Result<QString> StorePasswordKeeper::PasswordFor(const QString& account)
{
    ISecretStore& store = m_alertStore ? *m_alertStore : *m_store;
    const Result<std::optional<QString>> password =
        ComponentCall([&] { return store.ReadPassword(m_service, account); });
    if (!password)
        return password.failure();
    // A store that failed was handled above; here the store answered but holds no password, which
    // also becomes a failure, so a success carries a password.
    if (!password.value())
        return Failure{QStringLiteral("no password is kept for the mail login %1; give it in Alert Options")
                           .arg(account),
                       ISecretStore::NoSecretStore};
    return *password.value();
}
