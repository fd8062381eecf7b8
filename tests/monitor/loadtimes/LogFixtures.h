#pragma once

#include "monitor/logs/EventLogText.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <ostream>
#include <vector>

// Test messages show a text as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// The two logs as the monitor writes them, built with its own line builders, so that what the
// Load Times window is tested on is byte for byte what it will read.
namespace LogFixtures
{

// Monday 6 July 2026, 08:00 local time: a month around it has no change of summer time anywhere.
QDateTime Base();
inline QDateTime AtMinute(qint64 minute)
{
    return Base().addSecs(minute * 60);
}

inline const QString kSite = QStringLiteral("http://www.example.com/");
inline const QString kErrorPage =
    QStringLiteral("res://shdocvw.dll/neterror.htm?error=-105#http://www.example.com/");

// An event-log script: an entry with its code at a minute, or a header block.
struct Event {
    enum Kind { Entry, StartUpHeader, MenuHeader };
    qint64 minute;
    int code; // 1 to 7 for an entry
    Kind kind = Entry;
};
inline Event Header(qint64 minute)
{
    return {minute, 0, Event::StartUpHeader};
}
inline Event MenuHeader(qint64 minute)
{
    return {minute, 0, Event::MenuHeader};
}

// A probe: its load time in ms at a minute; 0 is a failed load (the browser's error page).
struct Probe {
    qint64 minute;
    int ms;
};

QByteArray HeaderBlock(const QDateTime& t, EventLogText::TitleVariant variant);
QByteArray EventEntry(int code, const QDateTime& t);
QByteArray EventLog(const std::vector<Event>& script);

QByteArray PageLoadTitle();
// The entry of a completed probe; ms 0 ends on the error page, as a failed load does.
QByteArray ProbeEntry(const QDateTime& t, int ms);
// The title line and the probes; a probe at a minute of -1 starts a new title line (the log deleted
// and created again).
QByteArray PageLoadLog(const std::vector<Probe>& probes);

void Write(const QString& path, const QByteArray& bytes);
void Append(const QString& path, const QByteArray& bytes);
// Puts a new file in the place of the old one, as an editor saving it does.
void Replace(const QString& path, const QByteArray& bytes);

} // namespace LogFixtures
