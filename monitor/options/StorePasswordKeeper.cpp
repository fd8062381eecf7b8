/*
 * Reads and writes mail passwords in an ISecretStore, by service name and account. Read answers
 * later from the event loop and Write before it returns, and both hand a PlatformError on as text;
 * PasswordFor returns the password itself and throws instead.
 */
#include "StorePasswordKeeper.h"

#include "ISecretStore.h"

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

StorePasswordKeeper::~StorePasswordKeeper() = default;

void StorePasswordKeeper::Read(const QString& account, ReadDone done)
{
    // From the event loop, so the asker (the dialog) is on screen before a slow store answers.
    std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(0, [this, alive, account, done] {
        // Must come before any use of the captured this: the keeper may have been destroyed while
        // the read was queued.
        if (alive.expired())
            return;
        try {
            // No password with an empty error text means that none is stored; with a text, the
            // store failed.
            done(m_store->ReadPassword(m_service, account), QString());
        } catch (const PlatformError& e) {
            done(std::nullopt, e.Description());
        }
    });
}

void StorePasswordKeeper::Write(const QString& account, const QString& password, WriteDone done)
{
    try {
        m_store->WritePassword(m_service, account, password);
        done(QString());
    } catch (const PlatformError& e) {
        done(e.Description());
    }
}

QString StorePasswordKeeper::PasswordFor(const QString& account)
{
    // Without a store of its own for alerts, this shares the one Read and Write use.
    ISecretStore& store = m_alertStore ? *m_alertStore : *m_store;
    const std::optional<QString> password = store.ReadPassword(m_service, account);
    if (!password)
        throw PlatformError(
            ISecretStore::NoSecretStore,
            QStringLiteral("no password is kept for the mail login %1; give it in Alert Options")
                .arg(account));
    return *password;
}
