/*
 * Runs one write to a log through the file-system component: Open comes before Write or Append,
 * because Write calls through the component that Open stored, and Drop ends the sequence.
 */
#include "monitor/logs/LogFileObjects.h"

#include "platform/core/CreateObject.h"
#include "platform/interfaces/PlatformError.h"

IFileSystemObject& LogFileObjects::Open()
{
    LogFileSystem = CreateObjectAs<IFileSystemObject>(QStringLiteral("Scripting.FileSystemObject"));
    return *LogFileSystem;
}

void LogFileObjects::Write(const QString& path, IFile::IOMode mode, const QStringList& texts)
{
    try {
        LogFile = LogFileSystem->GetFile(path);
        LogStream = LogFile->OpenAsTextStream(mode, IFile::TristateFalse);
        for (const QString& text : texts)
            LogStream->Write(text);
        LogStream->Close();
    } catch (const PlatformError&) {
        // The stream goes before the file it was opened from. The component stays, so another
        // write needs no new Open.
        LogStream.reset();
        LogFile.reset();
        throw;
    }
    LogStream.reset();
    LogFile.reset();
}

void LogFileObjects::Drop()
{
    LogStream.reset();
    LogFile.reset();
    LogFileSystem.reset();
}
