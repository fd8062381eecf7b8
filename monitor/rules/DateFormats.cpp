/*
 * Builds fixed-width date and time texts by zero-padding each number itself, so no locale setting
 * takes part.
 */
#include "monitor/rules/DateFormats.h"

namespace
{
QString two(int v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}
} // namespace

QString FormatDateMDY(const QDateTime& t)
{
    const QDate d = t.date();
    return two(d.month()) + QLatin1Char('/') + two(d.day()) + QLatin1Char('/') +
           QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
}

QString FormatTime12(const QDateTime& t)
{
    const QTime tm = t.time();
    // Hours 0 and 12 both give 0 here and are shown as 12; 13 gives 1, shown as 01.
    int h = tm.hour() % 12;
    if (h == 0)
        h = 12;
    return two(h) + QLatin1Char(':') + two(tm.minute()) + QLatin1Char(':') + two(tm.second()) +
           (tm.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}
