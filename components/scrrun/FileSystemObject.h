#pragma once

#include "platform/interfaces/IFileSystemObject.h"

// Text files through stdio: bytes exactly as given, no byte-order mark, no line-end translation.
class FileSystemObject final : public IFileSystemObject
{
public:
    bool FileExists(const QString& path) override;
    std::unique_ptr<ITextStream> CreateTextFile(const QString& path, bool overwrite, bool unicode) override;
    std::unique_ptr<IFile> GetFile(const QString& path) override;
};
