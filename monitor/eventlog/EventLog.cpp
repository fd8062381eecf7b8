#include "EventLog.h"

#include "Clock.h"
#include "CreateObject.h"
#include "EventLogText.h"
#include "IFileSystemObject.h"

#include <QFile>

EventLog::EventLog(QString path) : EventLogPath(std::move(path)) {}

EventLog::~EventLog() = default;

void EventLog::WriteLogFile(int16_t Status)
{
    WriteLogFile(Status, QDateTime());
}

void EventLog::WriteLogFile(int16_t Status, const QDateTime& at)
{
    append(Status, [Status, at](const QDateTime& now) {
        return EventLogText::Entry(Status, at.isValid() ? at : now);
    });
}

void EventLog::WriteAlertLine(const QDateTime& at, bool failed)
{
    append(4, [at, failed](const QDateTime&) { return EventLogText::AlertEntry(at, failed); });
}

void EventLog::append(int16_t Status, const std::function<QString(const QDateTime& now)>& entry)
{
    // Start-up, Start, Stop, the alert and closing never stop for a log line.
    try {
        LogFileSystem = CreateObjectAs<IFileSystemObject>(QStringLiteral("Scripting.FileSystemObject"));
        const QDateTime now = CurrentClock().Now();
        if (Status == 1) {
            if (!LogFileSystem->FileExists(EventLogPath))
                createEventLog(EventLogText::TitleVariant::StartUp);
        } else if (!LogFileSystem->FileExists(EventLogPath)) {
            drop();
            return;
        }
        LogFile = LogFileSystem->GetFile(EventLogPath);
        LogStream = LogFile->OpenAsTextStream(IFile::ForAppending, IFile::TristateFalse);
        LogStream->Write(entry(now));
        LogStream->Close();
    } catch (const PlatformError& e) {
        m_failures.Report(EventLogPath, e.Description());
    }
    drop();
}

bool EventLog::CreateFromMenu()
{
    try {
        LogFileSystem = CreateObjectAs<IFileSystemObject>(QStringLiteral("Scripting.FileSystemObject"));
        const bool exists = LogFileSystem->FileExists(EventLogPath);
        if (!exists)
            createEventLog(EventLogText::TitleVariant::Menu);
        drop();
        return !exists;
    } catch (const PlatformError&) {
        drop();
        throw;
    }
}

void EventLog::createEventLog(EventLogText::TitleVariant variant)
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

void EventLog::drop()
{
    LogStream.reset();
    LogFile.reset();
    LogFileSystem.reset();
}
