#pragma once

#include "platform/interfaces/IFileSystemObject.h"

#include <QString>
#include <QStringList>
#include <memory>

// The three objects a write to a log holds while it runs: the file-system component, the file and
// its text stream. Both logs write through them the same way, and drop them when the write is done.
struct LogFileObjects {
    std::unique_ptr<IFileSystemObject> LogFileSystem;
    std::unique_ptr<IFile> LogFile;
    std::unique_ptr<ITextStream> LogStream;

    // Creates the file-system component a write goes through. Throws PlatformError.
    IFileSystemObject& Open();
    // One write: GetFile, OpenAsTextStream in `mode`, each text in turn, Close. The file and its
    // stream are dropped afterwards, also when a step throws (PlatformError, passed on).
    void Write(const QString& path, IFile::IOMode mode, const QStringList& texts);
    // A write in append mode (iomode 8) of one text.
    void Append(const QString& path, const QString& text) { Write(path, IFile::ForAppending, {text}); }
    // Drops the stream, the file and the component, in that order.
    void Drop();
};
