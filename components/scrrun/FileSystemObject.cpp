/*
 * Creates, opens and writes single-byte text files through C stdio and reports failures as
 * PlatformError. FileSystemObject hands out a File, which holds only a path, or a TextStream,
 * which owns an open handle. Failed system calls pass their errno to fail, which picks the number
 * the caller sees.
 */
#include "components/scrrun/FileSystemObject.h"

#include "platform/interfaces/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
        const char* mode = nullptr;
        switch (iomode) {
        case ForWriting:
            mode = "wb";
            break;
        case ForAppending:
            mode = "ab";
            break;
        case ForReading:
            mode = "rb";
            break;
        default:
            throw PlatformError(5, QStringLiteral("Open %1: bad mode %2").arg(m_path).arg(iomode));
        }
        // The file may have gone since GetFile: reading then fails with 53, while writing and
        // appending create it anew. "wb" empties an existing file, "ab" keeps its content and adds
        // at the end.
        std::FILE* f = std::fopen(nativePath(m_path).constData(), mode);
        if (!f)
            fail(errno, QStringLiteral("Open"), m_path);
        return std::make_unique<TextStream>(f, m_path);
    }

private:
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
    // "x" refuses an existing file, so overwrite false can never clobber one.
    std::FILE* f = std::fopen(nativePath(path).constData(), overwrite ? "wb" : "wbx");
    // With overwrite false an existing file fails with EEXIST, which the caller sees as 58.
    if (!f)
        fail(errno, QStringLiteral("Create"), path);
    return std::make_unique<TextStream>(f, path);
}

std::unique_ptr<IFile> FileSystemObject::GetFile(const QString& path)
{
    // A folder is reported like a missing file, since ENOENT is passed whatever the reason was.
    if (!isRegularFile(path))
        fail(ENOENT, QStringLiteral("Get"), path);
    return std::make_unique<File>(path);
}
