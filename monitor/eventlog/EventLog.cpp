/*
 * Appends dated entries to the event log and creates the file with its header. The public writers
 * only choose an event code and a function for the entry's text; append does the shared work. Both
 * append and the menu path open the file-system component inside ComponentCall and drop it
 * afterwards.
 */
#include "monitor/eventlog/EventLog.h"

#include "monitor/logs/EventLogText.h"
#include "platform/core/Clock.h"
#include "platform/core/ComponentCall.h"
#include "platform/interfaces/PlatformError.h"

#include <QFile>

EventLog::EventLog(QString path) : EventLogPath(std::move(path)) {}

EventLog::~EventLog() = default;

void EventLog::WriteLogFile(int16_t Status)
{
    // A default-constructed QDateTime is invalid, so the overload falls back to the time of
    // writing.
    WriteLogFile(Status, QDateTime());
}

void EventLog::WriteLogFile(int16_t Status, const QDateTime& at)
{
    append(Status, [Status, at](const QDateTime& now) {
        return EventLogText::Entry(Status, at.isValid() ? at : now);
    });
}

void EventLog::WriteAlertLine(const QDateTime& at, AlertOutcome outcome)
{
    // The text ignores the writing time append passes in. As kServerDown is not the start code, a
    // missing log stays missing.
    append(kServerDown, [at, outcome](const QDateTime&) { return EventLogText::AlertEntry(at, outcome); });
}

void EventLog::append(int16_t Status, const std::function<QString(const QDateTime& now)>& entry)
{
    // Start-up, Start, Stop, the alert and closing never stop for a log line.
    const Result<void> written = ComponentCall([&] {
        IFileSystemObject& files = m_log.Open();
        const QDateTime now = CurrentClock().Now();
        if (Status == kProgramStarts) {
            if (!files.FileExists(EventLogPath))
                createEventLog(EventLogText::TitleVariant::StartUp);
        } else if (!files.FileExists(EventLogPath)) {
            // Leaves only the lambda, so the Drop below still runs.
            return;
        }
        m_log.Append(EventLogPath, entry(now));
    });
    if (!written)
        m_failures.Report(EventLogPath, written.why());
    m_log.Drop();
}

Result<EventLog::Creation> EventLog::CreateFromMenu()
{
    Result<Creation> created = ComponentCall([this] {
        if (m_log.Open().FileExists(EventLogPath))
            return Creation::Existed;
        createEventLog(EventLogText::TitleVariant::Menu);
        return Creation::Created;
    });
    m_log.Drop();
    return created;
}

// Callers must have called m_log.Open() first, since LogFileSystem is used directly here.
void EventLog::createEventLog(EventLogText::TitleVariant variant)
{
    m_log.LogFileSystem->CreateTextFile(EventLogPath, true, false);
    try {
        m_log.Write(EventLogPath, IFile::ForWriting,
                    EventLogText::HeaderWrites(CurrentClock().Now(), variant));
    } catch (const PlatformError&) {
        // A log without its whole header (a full disk) would take later entries as if it were
        // whole; without the file, the next start creates it afresh.
        QFile::remove(EventLogPath);
        // Rethrowing keeps append from reaching its entry write and CreateFromMenu from returning
        // Created.
        throw;
    }
}
