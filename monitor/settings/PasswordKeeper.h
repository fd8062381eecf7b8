#pragma once

#include "platform/core/Result.h"

#include <QString>
#include <functional>
#include <optional>

// Where the mail login's password is kept: the desktop's secret store, never the settings file.
// Both calls may answer later, from the event loop, as a secret store on the session bus does. A
// failure says the store is missing or refused, in words for the user.
class PasswordKeeper
{
public:
    virtual ~PasswordKeeper() = default;

    // The stored password of `account`, or nothing when none is stored.
    using ReadDone = std::function<void(Result<std::optional<QString>> password)>;
    virtual void Read(const QString& account, ReadDone done) = 0;

    using WriteDone = std::function<void(Result<void> written)>;
    virtual void Write(const QString& account, const QString& password, WriteDone done) = 0;
};
