#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Holds a lock in the user's runtime folder for as long as the object lives. A lock left by a killed
// instance is recognised as stale (its process is gone) and taken over.
class SingleInstance
{
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    // False when another live instance holds the lock.
    bool TryAcquire();
    static QString LockFolder();

private:
    std::unique_ptr<QLockFile> m_lock;
};
