#include "platform/core/SingleInstance.h"

#include "platform/core/RuntimeFolder.h"
#include "platform/interfaces/Diagnostics.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString SingleInstance::LockFolder()
{
    return RuntimeFolder::Choose();
}

SingleInstance::SingleInstance(const QString& name) : m_name(name) {}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd); // the kernel lets go of the lock with the last descriptor
}

bool SingleInstance::TryAcquire()
{
    if (m_fd >= 0)
        return true;
    const QString folder = LockFolder();
    if (folder.isEmpty()) {
        Diagnostic(QStringLiteral("no private folder for the instance lock; a second instance will not "
                                  "be noticed"));
        return true;
    }
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + m_name + QStringLiteral(".lock"));
    // The folder is the user's and closed to others, so only this user's processes can hold the file.
    // What an older version wrote there (a process number, a host name) is no proof of anything.
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    struct stat st {
    };
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        // Not a lock file of ours (a link, a folder, a FIFO): it goes, and a fresh file takes its place.
        if (::unlink(path.constData()) != 0)
            ::rmdir(path.constData());
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
        Diagnostic(QStringLiteral("the instance lock %1 cannot be made (%2); a second instance will not be "
                                  "noticed")
                       .arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno))));
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return false;
        Diagnostic(QStringLiteral("the instance lock %1 cannot be taken (%2); a second instance will not be "
                                  "noticed")
                       .arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(err))));
        return true;
    }
    // For a person who looks: which process holds it.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.constData(), size_t(pid.size())) < 0) {
        // Only informative; the lock is what counts.
    }
    m_fd = fd;
    return true;
}
