#pragma once

#include "secrets/ISecretStore.h"

#include <memory>

// The desktop's secret store, loaded from the program's part TavisentKeychain.so at the first call,
// so that a run that never reads or writes a password never maps QtKeychain. A part that cannot be
// loaded is reported as a store that cannot be reached, naming the file.
class PartSecretStore final : public ISecretStore
{
public:
    static constexpr const char* kPartFile = "TavisentKeychain.so";
    explicit PartSecretStore(int waitMs);
    ~PartSecretStore() override;

    std::optional<QString> ReadPassword(const QString& service, const QString& account) override;
    void WritePassword(const QString& service, const QString& account, const QString& password) override;
    void DeletePassword(const QString& service, const QString& account) override;

private:
    ISecretStore& store();

    int m_waitMs;
    std::unique_ptr<ISecretStore> m_store;
};

// The part's one entry: a new store waiting at most waitMs per call.
extern "C" using KeychainStoreEntry = ISecretStore * (*)(int waitMs);
