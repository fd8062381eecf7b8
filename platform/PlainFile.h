#pragma once

// Reading a small text file the user's folder holds (the settings, the component registry) without
// trusting what sits at its name. A FIFO there would block the reader for ever, a link to /dev/zero
// would feed it without end, and a file of gigabytes would be read whole into memory: only a regular
// file up to a size limit is read, and it is opened without blocking so that not even the open waits.
// Header-only, so the component libraries that write the registry check the same way as the monitor.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PlainFile
{

// Larger than any settings or registry file the program writes by orders of magnitude.
constexpr qint64 SizeLimit = 16 * 1024 * 1024;

// Why `path` may not be read as a settings file, or an empty text when it may (or does not exist:
// `exists` tells which). The contents go to `contents` when it is given and the file may be read.
inline QString Refusal(const QString& path, bool* exists = nullptr, QByteArray* contents = nullptr,
                       qint64 limit = SizeLimit)
{
    if (exists)
        *exists = false;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {
    };
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    if (exists)
        *exists = true;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    QString why;
    if (::fstat(fd, &st) != 0)
        why = QStringLiteral("cannot be examined (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    else if (!S_ISREG(st.st_mode))
        why = QStringLiteral("is not a regular file");
    else if (st.st_size > limit)
        why = QStringLiteral("is larger than %1 MiB").arg(limit / (1024 * 1024));
    else if (contents) {
        contents->resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < contents->size()) {
            const ssize_t n = ::read(fd, contents->data() + got, size_t(contents->size() - got));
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
        contents->truncate(got);
    }
    ::close(fd);
    return why;
}

} // namespace PlainFile
