#pragma once

#include "platform/interfaces/PlatformError.h"

#include <QString>
#include <cstdint>
#include <optional>

// A password kept in the desktop's secret store under a service and an account, never in a file of
// ours. Each call blocks until the store has answered, for a bounded time; a store that cannot be
// reached, refuses, or does not answer in time throws PlatformError with one of the numbers below
// and a description that says what to do.
class ISecretStore
{
public:
    // The Windows credential store's numbers for the same failures.
    enum ErrorConstants : int32_t {
        NoSecretStore = 1312, // no store answers for this session
        StoreRefused = 5,     // the store is there but refused (locked, access denied)
        StoreTimedOut = 1460, // the store did not answer within the wait
    };

    virtual ~ISecretStore() = default;
    // The password stored, or nothing when there is none for this service and account.
    virtual std::optional<QString> ReadPassword(const QString& service, const QString& account) = 0;
    // Stores the password, in place of any before it.
    virtual void WritePassword(const QString& service, const QString& account, const QString& password) = 0;
    // Removes the password; none being stored is no error.
    virtual void DeletePassword(const QString& service, const QString& account) = 0;
};
