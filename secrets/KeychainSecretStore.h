#pragma once

#include "secrets/ISecretStore.h"

// The desktop's secret store through QtKeychain: the Secret Service (GNOME Keyring, KWallet's
// Secret Service, KeePassXC...) over D-Bus. There is no fallback to a plain file: where no store
// answers, every call says so. Needs a running Qt event dispatcher (any QCoreApplication).
class KeychainSecretStore final : public ISecretStore
{
public:
    // How long one call waits for the store. A store that shows the person a prompt (to unlock it)
    // needs the person's time, so the bound is generous.
    static constexpr int kDefaultWaitMs = 30'000;
    // At an alert nobody may be there to unlock the store, and the alert must not wait for it.
    static constexpr int kAlertWaitMs = 2'000;
    explicit KeychainSecretStore(int waitMs = kDefaultWaitMs);

    std::optional<QString> ReadPassword(const QString& service, const QString& account) override;
    void WritePassword(const QString& service, const QString& account, const QString& password) override;
    void DeletePassword(const QString& service, const QString& account) override;

private:
    int m_waitMs;
};
