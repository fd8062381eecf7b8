#pragma once

#include <QtGlobal>

// The date and time at the head of every line of both logs: "mm/dd/yyyy", blanks, "hh:nn:ss AM" (or
// PM), read from the bytes without building a date object per line: a year of probes is half a
// million lines.
namespace LogLines
{

struct Stamp {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0; // 0 to 23
    int minute = 0;
    int second = 0;
};

const char* SkipBlanks(const char* p, const char* end);

// The date of the line read before, so that the lines of one day (a log holds hundreds a day) read
// their date once: the same ten characters give the same date.
struct DateCache {
    char text[10] = {};
    int year = 0;
    int month = 0;
    int day = 0;
    bool known = false;
};

// Reads a stamp at p. On success p points just after the AM/PM designator; on failure p is left
// where it was. Impossible dates (02/30) and times (13 o'clock) are refused.
bool ReadStamp(const char*& p, const char* end, Stamp& out, DateCache* dates = nullptr);

// Reads the stamp at the start of an entry and the blanks after it (at least one). On success p
// points at the field after them.
bool ReadEntryHead(const char*& p, const char* end, Stamp& out, DateCache* dates = nullptr);

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
qint64 DaysFromCivil(int year, int month, int day);

// Turns a stamp, taken as the system's local time as the logs are written, into seconds since the
// epoch. The local offset is looked up once a day, and once an hour on the days the offset
// changes, so that an outage across a change of summer time still has its true length.
class LocalTimeMapper
{
public:
    qint64 ToEpoch(const Stamp& s);

    // The date of the last line, for its reader.
    DateCache dates;

private:
    // Local time minus UTC, in seconds, at the start of the given hour of the given day.
    static qint64 OffsetAt(qint64 days, int hour);

    qint64 m_day = -1;
    int m_year = 0; // the date of m_day
    int m_month = 0;
    int m_dayOfMonth = 0;
    bool m_known = false;
    qint64 m_dayOffset = 0;
    qint64 m_nextDayOffset = 0;
    int m_hour = -1;
    qint64 m_hourOffset = 0;
};

} // namespace LogLines
