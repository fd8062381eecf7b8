/*
 * Keeps passwords in a map keyed by service and account, passing each operation through
 * answerOrThrow first so that tests can count calls and simulate an absent store.
 */
#include "secrets/MemorySecretStore.h"

void MemorySecretStore::answerOrThrow()
{
    // Counted before the check, so calls that fail are included.
    ++Calls;
    if (!Answering)
        throw PlatformError(NoSecretStore,
                            QStringLiteral("No secret store answers on this desktop (the store "
                                           "in memory was told not to)"));
}

std::optional<QString> MemorySecretStore::ReadPassword(const QString& service, const QString& account)
{
    answerOrThrow();
    const auto it = m_passwords.constFind({service, account});
    if (it == m_passwords.constEnd())
        return std::nullopt;
    return *it;
}

void MemorySecretStore::WritePassword(const QString& service, const QString& account, const QString& password)
{
    answerOrThrow();
    // Inserting under an existing key replaces the old password.
    m_passwords.insert({service, account}, password);
}

void MemorySecretStore::DeletePassword(const QString& service, const QString& account)
{
    answerOrThrow();
    m_passwords.remove({service, account});
}
