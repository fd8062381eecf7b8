#pragma once

#include "monitor/settings/PasswordKeeper.h"
#include "platform/core/Result.h"

#include <QString>
#include <memory>

class ISecretStore;

// The dialog's keeper on the desktop's secret store: the mail password under the program's own
// service name, by the login's user name.
class StorePasswordKeeper final : public PasswordKeeper
{
public:
    static constexpr const char* kService = "Tavisent mail";

    // `alertStore`, when given, answers PasswordFor: the same store asked with a shorter wait.
    explicit StorePasswordKeeper(std::unique_ptr<ISecretStore> store,
                                 std::unique_ptr<ISecretStore> alertStore = {});
    // A keeper of other secrets (the bearer tokens) under a service name of their own.
    StorePasswordKeeper(std::unique_ptr<ISecretStore> store, QString service);
    ~StorePasswordKeeper() override;

    void Read(const QString& account, ReadDone done) override;
    void Write(const QString& account, const QString& password, WriteDone done) override;
    // For the mail sender at alert time: the password, or why there is none.
    Result<QString> PasswordFor(const QString& account);

private:
    std::unique_ptr<ISecretStore> m_store;
    std::unique_ptr<ISecretStore> m_alertStore;
    // Reads queued from the event loop are dropped once the keeper is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QString m_service = QLatin1String(kService);
};
