#include "frmTavisent.h"

#include "Clock.h"
#include "CreateObject.h"
#include "EventLogText.h"
#include "IFileSystemObject.h"

#include <QFile>

#include <cstdio>

void frmTavisent::WriteLogFile(int16_t Status)
{
    // Whatever goes wrong, the caller goes on: start-up, Start, Stop, the alert and closing never
    // stop for a log line.
    try {
        LogFileSystem = CreateObjectAs<IFileSystemObject>(QStringLiteral("Scripting.FileSystemObject"));
        const QDateTime now = CurrentClock().Now();
        if (Status == 1) {
            if (!LogFileSystem->FileExists(EventLogPath))
                createEventLog(EventLogText::TitleVariant::StartUp);
        } else if (!LogFileSystem->FileExists(EventLogPath)) {
            LogFileSystem.reset();
            return;
        }
        LogFile = LogFileSystem->GetFile(EventLogPath);
        LogStream = LogFile->OpenAsTextStream(IFile::ForAppending, IFile::TristateFalse);
        LogStream->Write(EventLogText::Entry(Status, now));
        LogStream->Close();
    } catch (const PlatformError& e) {
        reportLogFailure(EventLogPath, e.Description());
    }
    LogStream.reset();
    LogFile.reset();
    LogFileSystem.reset();
}

void frmTavisent::createEventLog(EventLogText::TitleVariant variant)
{
    LogFileSystem->CreateTextFile(EventLogPath, true, false);
    try {
        LogFile = LogFileSystem->GetFile(EventLogPath);
        LogStream = LogFile->OpenAsTextStream(IFile::ForWriting, IFile::TristateFalse);
        for (const QString& line : EventLogText::HeaderWrites(CurrentClock().Now(), variant))
            LogStream->Write(line);
        LogStream->Close();
    } catch (const PlatformError&) {
        // A log without its whole header (a full disk) would take later entries as if it were
        // whole; without the file, the next start creates it afresh.
        LogStream.reset();
        LogFile.reset();
        QFile::remove(EventLogPath);
        throw;
    }
    LogStream.reset();
    LogFile.reset();
}

void frmTavisent::reportLogFailure(const QString& path, const QString& why)
{
    // Once per file and run: a log that cannot be written would otherwise repeat itself every check.
    if (m_reportedLogFailures.contains(path))
        return;
    m_reportedLogFailures << path;
    std::fprintf(stderr, "Tavisent: cannot write %s: %s\n", qPrintable(path), qPrintable(why));
}
