#pragma once

#include "platform/interfaces/ComObject.h"

#include <QString>
#include <memory>

// Scripting.FileSystemObject, the text-file subset the logs use. Every call that fails throws
// PlatformError with the number and description the caller may show.

class ITextStream
{
public:
    virtual ~ITextStream() = default;
    // Each character becomes one byte of the system's single-byte code page; nothing is added.
    virtual void Write(const QString& text) = 0;
    virtual void Close() = 0;
};

class IFile
{
public:
    enum IOMode { ForReading = 1, ForWriting = 2, ForAppending = 8 };
    enum Format { TristateFalse = 0 };
    virtual ~IFile() = default;
    virtual std::unique_ptr<ITextStream> OpenAsTextStream(int iomode, int format) = 0;
};

class IFileSystemObject : public ComObject
{
public:
    virtual bool FileExists(const QString& path) = 0;
    virtual std::unique_ptr<ITextStream> CreateTextFile(const QString& path, bool overwrite,
                                                        bool unicode) = 0;
    virtual std::unique_ptr<IFile> GetFile(const QString& path) = 0;
};
