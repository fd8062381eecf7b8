/*
 * Turns the bytes at the head of a log line into a stamp, and a stamp into seconds since the
 * epoch. The readers advance a copy of the cursor and move the caller's only once everything has
 * matched, so a refused line leaves it in place. LocalTimeMapper adds a day count to the time of
 * day and takes off a local offset that it keeps from call to call, which makes lines in date
 * order cheap.
 */
#include "monitor/logs/LogStamp.h"

#include <QDateTime>

#include <cstring>

namespace LogLines
{

namespace
{

// Reads exactly n decimal digits.
bool digits(const char*& p, const char* end, int n, int& value)
{
    if (end - p < n)
        return false;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char c = p[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    p += n;
    value = v;
    return true;
}

bool expect(const char*& p, const char* end, char c)
{
    if (p == end || *p != c)
        return false;
    ++p;
    return true;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap years only when 400 divides them: 2000 has a 29 February, 1900 has
    // not. The month must be 1 to 12 already, as it indexes the table below.
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return kDays[month - 1];
}

constexpr qint64 kJulianDayOfEpoch = 2440588;

} // namespace

const char* SkipBlanks(const char* p, const char* end)
{
    while (p != end && *p == ' ')
        ++p;
    return p;
}

bool ReadStamp(const char*& p, const char* end, Stamp& out, DateCache* dates)
{
    const char* q = p;
    Stamp s;
    int hour12 = 0;
    constexpr qsizetype kDateLength = sizeof(DateCache::text);
    // The length is tested before the comparison, which reads all ten bytes.
    const bool sameDate = dates && dates->known && end - q >= kDateLength &&
                          std::memcmp(q, dates->text, size_t(kDateLength)) == 0;
    if (sameDate) {
        s.year = dates->year;
        s.month = dates->month;
        s.day = dates->day;
        q += kDateLength;
    } else if (!digits(q, end, 2, s.month) || !expect(q, end, '/') || !digits(q, end, 2, s.day) ||
               !expect(q, end, '/') || !digits(q, end, 4, s.year)) {
        return false;
    }
    const char* afterDate = q;
    q = SkipBlanks(q, end);
    if (q == afterDate)
        return false;
    if (!digits(q, end, 2, hour12) || !expect(q, end, ':') || !digits(q, end, 2, s.minute) ||
        !expect(q, end, ':') || !digits(q, end, 2, s.second) || !expect(q, end, ' '))
        return false;
    if (end - q < 2 || q[1] != 'M' || (q[0] != 'A' && q[0] != 'P'))
        return false;
    const bool pm = q[0] == 'P';
    q += 2;
    if (s.month < 1 || s.month > 12 || s.day < 1 || s.day > daysInMonth(s.year, s.month) || hour12 < 1 ||
        hour12 > 12 || s.minute > 59 || s.second > 59)
        return false;
    // 12 counts as 0 before the half-day is added: 12:05 AM gives hour 0, 12:05 PM gives 12 and
    // 01:05 PM gives 13.
    s.hour = hour12 % 12 + (pm ? 12 : 0);
    // Stored only after the range checks, so an impossible date never enters the cache. p still
    // points at the date here, since only q has moved.
    if (dates && !sameDate) {
        std::memcpy(dates->text, p, size_t(kDateLength));
        dates->year = s.year;
        dates->month = s.month;
        dates->day = s.day;
        dates->known = true;
    }
    out = s;
    p = q;
    return true;
}

bool ReadEntryHead(const char*& p, const char* end, Stamp& out, DateCache* dates)
{
    const char* q = p;
    if (!ReadStamp(q, end, out, dates))
        return false;
    const char* field = SkipBlanks(q, end);
    if (field == q)
        return false;
    p = field;
    return true;
}

qint64 DaysFromCivil(int year, int month, int day)
{
    // Counted in eras of 400 years from March, so that the leap day falls at the end of a year.
    const qint64 y = qint64(year) - (month <= 2 ? 1 : 0);
    // Division truncates towards zero, so a negative year is shifted first: -1 gives era -1 and
    // year 399 of it.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    // Day of the year counted from 1 March as 0: 1 January gives 306 and 29 February 365.
    const qint64 doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the era is 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

qint64 LocalTimeMapper::OffsetAt(qint64 days, int hour)
{
    const QDateTime local(QDate::fromJulianDay(days + kJulianDayOfEpoch), QTime(hour, 0), Qt::LocalTime);
    if (!local.isValid()) // an hour that summer time skips; the hour after it has the new offset
        return hour < 23 ? OffsetAt(days, hour + 1) : OffsetAt(days + 1, 0);
    // A zone two hours ahead of UTC gives 7200.
    return days * 86400 + hour * 3600 - local.toSecsSinceEpoch();
}

qint64 LocalTimeMapper::ToEpoch(const Stamp& s)
{
    const bool sameDay = m_known && s.day == m_dayOfMonth && s.month == m_month && s.year == m_year;
    const qint64 days = sameDay ? m_day : DaysFromCivil(s.year, s.month, s.day);
    m_year = s.year;
    m_month = s.month;
    m_dayOfMonth = s.day;
    if (!m_known || days != m_day) {
        // When the log moves on to the next day, the offset of its midnight is already known,
        // which saves one look-up.
        m_dayOffset = (m_known && days == m_day + 1) ? m_nextDayOffset : OffsetAt(days, 0);
        m_nextDayOffset = OffsetAt(days + 1, 0);
        m_day = days;
        m_known = true;
        // m_hourOffset belongs to the day before; -1 matches no hour and forces a new look-up.
        m_hour = -1;
    }
    qint64 offset = m_dayOffset;
    if (m_nextDayOffset != m_dayOffset) {
        if (s.hour != m_hour) {
            m_hour = s.hour;
            m_hourOffset = OffsetAt(days, s.hour);
        }
        offset = m_hourOffset;
    }
    return days * 86400 + s.hour * 3600 + s.minute * 60 + s.second - offset;
}

} // namespace LogLines
