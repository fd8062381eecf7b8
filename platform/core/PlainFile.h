#pragma once

// Reading a small text file the user's folder holds (the settings, the component registry) without
// trusting what sits at its name. A FIFO there would block the reader for ever, a link to /dev/zero
// would feed it without end, and a file of gigabytes would be read whole into memory: only a regular
// file up to a size limit is read, and it is opened without blocking so that not even the open waits.
// Header-only, so the component libraries that write the registry check the same way as the monitor.

#include "platform/core/Result.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace PlainFile
{

// Larger than any settings or registry file the program writes by orders of magnitude.
constexpr qint64 SizeLimit = 16 * 1024 * 1024;

namespace Detail
{
// The file at `path` examined, and read when `read` is set: its contents (empty unless read), nothing
// when there is no file at the name, or why it may not be read as a settings file.
inline Result<std::optional<QByteArray>> Examine(const QString& path, qint64 limit, bool read)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {
    };
    if (::lstat(name.constData(), &st) != 0) {
        if (errno == ENOENT)
            return std::optional<QByteArray>();
        return Failure{QString::fromLocal8Bit(std::strerror(errno))};
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Failure{
            QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)))};
    QString why;
    QByteArray contents;
    if (::fstat(fd, &st) != 0)
        why = QStringLiteral("cannot be examined (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    else if (!S_ISREG(st.st_mode))
        why = QStringLiteral("is not a regular file");
    else if (st.st_size > limit)
        why = QStringLiteral("is larger than %1 MiB").arg(limit / (1024 * 1024));
    else if (read) {
        contents.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < contents.size()) {
            const ssize_t n = ::read(fd, contents.data() + got, size_t(contents.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                why = QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        contents.truncate(got);
    }
    ::close(fd);
    if (!why.isEmpty())
        return Failure{why};
    return std::optional<QByteArray>(std::move(contents));
}
} // namespace Detail

// What the file at `path` holds, nothing when there is none, or why it may not be read as a settings
// file.
inline Result<std::optional<QByteArray>> Read(const QString& path, qint64 limit = SizeLimit)
{
    return Detail::Examine(path, limit, true);
}

// Whether `path` may be read as a settings file (or there is none), without reading it; or why not.
inline Result<void> CheckReadable(const QString& path, qint64 limit = SizeLimit)
{
    const Result<std::optional<QByteArray>> examined = Detail::Examine(path, limit, false);
    if (!examined)
        return examined.failure();
    return {};
}

// What stands at a name that is no regular file, in the words of a refusal.
inline QString NotRegularText(mode_t mode)
{
    return S_ISFIFO(mode) ? QStringLiteral("is a FIFO, not a regular file")
                          : QStringLiteral("is not a regular file");
}

// Opens `path` (open(2) flags such as O_WRONLY | O_CREAT | O_APPEND) only when what is at its name is
// a regular file, or none that is then created: a link at the name is not followed, and the open
// never waits (a FIFO without a reader is refused at once, not waited on). The descriptor, blocking
// again, or -1 with errno set and `why` saying what stood there.
inline int OpenRegular(const QString& path, int flags, QString* why = nullptr)
{
    const QByteArray name = QFile::encodeName(path);
    auto refuse = [&](int error, const QString& reason) {
        if (why != nullptr)
            *why = reason;
        errno = error;
        return -1;
    };
    const int fd = ::open(name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        const int error = errno;
        struct stat st {
        };
        const bool seen = ::lstat(name.constData(), &st) == 0;
        if (seen && S_ISLNK(st.st_mode))
            return refuse(error, QStringLiteral("is a link, which is not followed"));
        if (seen && !S_ISREG(st.st_mode))
            return refuse(error, NotRegularText(st.st_mode));
        return refuse(error, QString::fromLocal8Bit(std::strerror(error)));
    }
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(EINVAL, NotRegularText(st.st_mode));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace PlainFile
