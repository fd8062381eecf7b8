#include "components/scrrun/FileSystemObject.h"

#include "platform/core/PlainFile.h"
#include "platform/interfaces/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{

// The scripting runtime's own numbers, so a caller can tell the usual failures apart.
int32_t errorNumberFor(int err)
{
    switch (err) {
    case ENOENT:
        return 53; // File not found
    case ENOTDIR:
        return 76; // Path not found
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return 70; // Permission denied
    case ENOSPC:
    case EDQUOT:
        return 61; // Disk full
    case EEXIST:
        return 58; // File already exists
    default:
        return 5;
    }
}

// For a missing file in an existing folder ENOENT stays and gives 53; when the folder is missing
// too it becomes ENOTDIR and gives 76.
[[noreturn]] void fail(int err, const QString& what, const QString& path)
{
    // A missing folder is "Path not found", a missing file in an existing folder "File not found".
    if (err == ENOENT && !QFileInfo(path).absoluteDir().exists())
        err = ENOTDIR;
    throw PlatformError(
        errorNumberFor(err),
        QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(err))));
}

QByteArray nativePath(const QString& path)
{
    // Callers use constData() of the returned temporary within the same expression, which keeps
    // the bytes alive during the system call.
    return QFile::encodeName(path);
}

// The file at `path` as a stream, opened only when it is a regular file (or none, created): a link at
// the name is not followed, and a FIFO is refused at once rather than waited on.
std::FILE* openRegular(const QString& what, const QString& path, int flags, const char* mode)
{
    QString why;
    const int fd = PlainFile::OpenRegular(path, flags, &why);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT && !QFileInfo(path).absoluteDir().exists())
            fail(ENOTDIR, what, path);
        throw PlatformError(errorNumberFor(err == ELOOP || err == ENXIO || err == EINVAL ? EACCES : err),
                            QStringLiteral("%1 %2: %3").arg(what, path, why));
    }
    std::FILE* f = ::fdopen(fd, mode);
    if (f == nullptr) {
        const int err = errno;
        ::close(fd);
        fail(err, what, path);
    }
    return f;
}

class TextStream final : public ITextStream
{
public:
    TextStream(std::FILE* f, QString path) : m_file(f), m_path(std::move(path)) {}
    ~TextStream() override
    {
        // A destructor must not throw, so a failure here goes unreported; Close is the way to
        // learn of it.
        if (m_file)
            std::fclose(m_file);
    }

    void Write(const QString& text) override
    {
        if (!m_file)
            throw PlatformError(5, QStringLiteral("Write to %1: the stream is closed").arg(m_path));
        // The system's single-byte code page: characters outside it become '?'.
        const QByteArray bytes = text.toLatin1();
        // stdio buffers the bytes, so a full disk may show only in a later Write or in Close.
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_file) != size_t(bytes.size()))
            fail(errno, QStringLiteral("Write to"), m_path);
    }

    void Close() override
    {
        if (!m_file)
            return;
        std::FILE* f = m_file;
        // fclose ends the handle even when it fails, so the pointer is cleared first and the
        // destructor cannot close it again.
        m_file = nullptr;
        // fclose may fail without setting errno; clearing it keeps an old value out of the
        // message, and EIO stands in for 0.
        errno = 0;
        if (std::fclose(f) != 0)
            fail(errno ? errno : EIO, QStringLiteral("Close"), m_path);
    }

private:
    std::FILE* m_file;
    QString m_path;
};

class File final : public IFile
{
public:
    explicit File(QString path) : m_path(std::move(path)) {}

    std::unique_ptr<ITextStream> OpenAsTextStream(int iomode, int format) override
    {
        if (format != TristateFalse)
            throw PlatformError(5, QStringLiteral("Open %1: only the ASCII format is supported").arg(m_path));
        switch (iomode) {
        case ForWriting:
            return stream(O_WRONLY | O_CREAT | O_TRUNC, "wb");
        case ForAppending:
            return stream(O_WRONLY | O_CREAT | O_APPEND, "ab");
        case ForReading:
            return stream(O_RDONLY, "rb");
        default:
            throw PlatformError(5, QStringLiteral("Open %1: bad mode %2").arg(m_path).arg(iomode));
        }
    }

private:
    std::unique_ptr<ITextStream> stream(int flags, const char* mode)
    {
        return std::make_unique<TextStream>(openRegular(QStringLiteral("Open"), m_path, flags, mode), m_path);
    }

    QString m_path;
};

// stat follows symbolic links, so a link to a file counts as one. A folder, a dangling link or a
// path that cannot be examined gives false.
bool isRegularFile(const QString& path)
{
    struct stat st {
    };
    return ::stat(nativePath(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool FileSystemObject::FileExists(const QString& path)
{
    return isRegularFile(path);
}

std::unique_ptr<ITextStream> FileSystemObject::CreateTextFile(const QString& path, bool overwrite,
                                                              bool unicode)
{
    if (unicode)
        throw PlatformError(5, QStringLiteral("Create %1: unicode files are not supported").arg(path));
    // O_EXCL refuses an existing file, so overwrite false can never clobber one.
    return std::make_unique<TextStream>(openRegular(QStringLiteral("Create"), path,
                                                    O_WRONLY | O_CREAT | (overwrite ? O_TRUNC : O_EXCL),
                                                    "wb"),
                                        path);
}

std::unique_ptr<IFile> FileSystemObject::GetFile(const QString& path)
{
    struct stat st {
    };
    if (::stat(nativePath(path).constData(), &st) != 0)
        fail(ENOENT, QStringLiteral("Get"), path);
    if (!S_ISREG(st.st_mode))
        throw PlatformError(errorNumberFor(EACCES),
                            QStringLiteral("Get %1: %2").arg(path, PlainFile::NotRegularText(st.st_mode)));
    return std::make_unique<File>(path);
}
