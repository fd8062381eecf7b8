#pragma once

#include "monitor/logs/LogEvent.h"
#include "monitor/logs/LogFailures.h"
#include "monitor/logs/LogFileObjects.h"
#include "platform/core/Result.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

namespace EventLogText
{
enum class TitleVariant;
}

// Tavisent.log beside the program: one entry per event code, through the file-system component,
// which is created for each write and dropped after it.
class EventLog
{
public:
    explicit EventLog(QString path);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    const QString& Path() const { return EventLogPath; }

    // Appends the entry for an event code. The program's start (code 1) creates a missing log with
    // its header first; any other event is dropped while the log is missing. Never fails: whatever
    // goes wrong is said once on standard error and the caller goes on.
    void WriteLogFile(int16_t Status);
    // The same, the entry dated `at` instead of the clock's now when `at` is valid: an entry written
    // a while after the moment it stands for (the outage's, once the alerts have gone out).
    void WriteLogFile(int16_t Status, const QDateTime& at);
    // Event code 4 at the moment the alert went out, written when its channels have answered: "sent",
    // "failed" when every channel switched on failed, "paused" when a pause held it back.
    void WriteAlertLine(const QDateTime& at, AlertOutcome outcome);

    // The menu's "Create Log": created, or there already. Fails when the file cannot be created; no
    // file is left behind then.
    enum class Creation { Created, Existed };
    Result<Creation> CreateFromMenu();

private:
    // Appends one entry; `entry` gives its text for the moment of writing.
    void append(int16_t Status, const std::function<QString(const QDateTime& now)>& entry);
    void createEventLog(EventLogText::TitleVariant variant);

    QString EventLogPath;
    LogFileObjects m_log; // LogFileSystem, LogFile and LogStream while a write runs
    LogFailures m_failures;
};
