#include "SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <unistd.h>

QString SingleInstance::LockFolder()
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::tempPath() + QStringLiteral("/Tavisent-") + QString::number(getuid());
    QDir().mkpath(dir);
    return dir;
}

SingleInstance::SingleInstance(const QString& name)
    : m_lock(std::make_unique<QLockFile>(LockFolder() + QLatin1Char('/') + name + QStringLiteral(".lock")))
{
    // Only a lock whose process is gone is stale; a long-running instance keeps its lock forever.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::TryAcquire()
{
    return m_lock->tryLock(0);
}
