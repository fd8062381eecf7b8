#pragma once

#include "secrets/ISecretStore.h"

#include <QMap>
#include <QPair>

// A secret store in memory, for tests of what uses one. `Answering = false` makes every call fail as
// a desktop without a secret store does.
class MemorySecretStore final : public ISecretStore
{
public:
    std::optional<QString> ReadPassword(const QString& service, const QString& account) override;
    void WritePassword(const QString& service, const QString& account, const QString& password) override;
    void DeletePassword(const QString& service, const QString& account) override;

    bool Answering = true;
    int Calls = 0;

private:
    void answerOrThrow();
    QMap<QPair<QString, QString>, QString> m_passwords;
};
