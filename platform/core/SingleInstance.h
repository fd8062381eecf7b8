#pragma once

#include <QString>

// Holds a lock in the user's private runtime folder for as long as the object lives. The lock is the
// kernel's (flock) on a file only this user can open: it is held exactly while the holding process
// lives, so a lock left by a killed instance, or a file someone wrote to look like a lock, never
// turns a start away.
class SingleInstance
{
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False only when another live instance of this user holds the lock. Where no private folder can
    // be had, the start goes on without the check (said on standard error).
    bool TryAcquire();
    // The private folder for the lock and the instance socket; empty when there is none.
    static QString LockFolder();

private:
    QString m_name;
    int m_fd = -1;
};
