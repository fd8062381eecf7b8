/*
 * Forwards each operation to a store that lives in a separately loaded library, which is brought
 * in only on first use. A library that cannot be loaded is reported with the same error number as
 * an absent store, so callers handle both alike.
 */
#include "secrets/PartSecretStore.h"

#include "platform/core/ProgramPart.h"

PartSecretStore::PartSecretStore(int waitMs) : m_waitMs(waitMs) {}

PartSecretStore::~PartSecretStore() = default;

ISecretStore& PartSecretStore::store()
{
    // m_store is filled only on success, so after a failure the next call tries again.
    if (!m_store) {
        const Result<void*> entry = ProgramPartEntry(QString::fromLatin1(kPartFile), "TavisentKeychainStore");
        if (!entry)
            throw PlatformError(
                NoSecretStore,
                QStringLiteral("The desktop's secret store cannot be used: %1").arg(entry.why()));
        // The cast is unchecked: KeychainStoreEntry must match the signature of the exported
        // function.
        m_store.reset(reinterpret_cast<KeychainStoreEntry>(entry.value())(m_waitMs));
    }
    return *m_store;
}

std::optional<QString> PartSecretStore::ReadPassword(const QString& service, const QString& account)
{
    return store().ReadPassword(service, account);
}

void PartSecretStore::WritePassword(const QString& service, const QString& account, const QString& password)
{
    store().WritePassword(service, account, password);
}

void PartSecretStore::DeletePassword(const QString& service, const QString& account)
{
    store().DeletePassword(service, account);
}
