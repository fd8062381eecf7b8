/*
 * Builds the bytes of the two logs from short scripts and puts them on disk. EventLog and
 * PageLoadLog turn minutes into times with AtMinute and join single entries, whose text comes from
 * EventLogText and PerformanceLog. The order of a script is kept as given, so a test can write
 * entries that run backwards in time.
 */
#include "tests/monitor/loadtimes/LogFixtures.h"

#include "monitor/logs/PerformanceLog.h"

#include <QFile>
#include <QSaveFile>

namespace LogFixtures
{

QDateTime Base()
{
    return QDateTime(QDate(2026, 7, 6), QTime(8, 0, 0));
}

QByteArray HeaderBlock(const QDateTime& t, EventLogText::TitleVariant variant)
{
    return EventLogText::HeaderWrites(t, variant).join(QString()).toLatin1();
}

QByteArray EventEntry(int code, const QDateTime& t)
{
    return EventLogText::Entry(int16_t(code), t).toLatin1();
}

QByteArray EventLog(const std::vector<Event>& script)
{
    QByteArray log;
    for (const Event& e : script) {
        const QDateTime t = AtMinute(e.minute);
        switch (e.kind) {
        case Event::Entry:
            log += EventEntry(e.code, t);
            break;
        case Event::StartUpHeader:
        case Event::MenuHeader:
            // A log created again follows the old one's last entry on a line of its own.
            if (!log.isEmpty())
                log += "\r\n";
            log += HeaderBlock(t, e.kind == Event::MenuHeader ? EventLogText::TitleVariant::Menu
                                                              : EventLogText::TitleVariant::StartUp);
            break;
        }
    }
    return log;
}

QByteArray PageLoadTitle()
{
    return PerformanceLog::TitleLine().toLatin1();
}

// The line break stands at the front of an entry, so the last line of a log has no line end until
// another entry follows.
QByteArray ProbeEntry(const QDateTime& t, int ms)
{
    const QString url = ms == 0 ? kErrorPage : kSite;
    return PerformanceLog::Entry(t, PerformanceLog::LoadTimeField(QString::number(ms), url), url).toLatin1();
}

QByteArray PageLoadLog(const std::vector<Probe>& probes)
{
    QByteArray log = PageLoadTitle();
    for (const Probe& p : probes) {
        if (p.minute == -1)
            log += "\r\n" + PageLoadTitle();
        else
            log += ProbeEntry(AtMinute(p.minute), p.ms);
    }
    return log;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Keeps the file and its old bytes, which is how a log grows while a reader follows it.
void Append(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(bytes);
}

void Replace(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(bytes);
        // Only the commit puts the new file under the path; until then the old one stays readable
        // there.
        f.commit();
    }
}

} // namespace LogFixtures
