/*
 * Turns a box's text into minutes and decides whether a probe is due: ProbeInterval reads the text
 * through LeadingNumber, and ProbeDue converts minutes through IntervalSeconds.
 */
#include "monitor/rules/ProbeSchedule.h"

#include <cmath>
#include <cstdint>

namespace ProbeSchedule
{

double LeadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    const auto isDigit = [&](qsizetype k) {
        return k < text.size() && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9');
    };
    // Counts digits on both sides of the point, so "-" or "." alone gives 0 while ".5" gives 0.5.
    qsizetype digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (isDigit(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

Interval ProbeInterval(const QString& comboText)
{
    const double n = LeadingNumber(comboText);
    // Text without a number arrives as 0 and is corrected here too.
    if (n < 1)
        return {30, true};
    return {n, false};
}

int64_t IntervalSeconds(double minutes)
{
    // Intervals are whole minutes, a fraction rounded to the nearest one.
    constexpr double longest = 1e12; // far beyond any calendar the clock can reach
    const double whole = std::nearbyint(minutes);
    // Written as a negation so that NaN is refused too; the limit also keeps large values within
    // int64_t when multiplied by 60.
    if (!(whole <= longest))
        return -1;
    return int64_t(whole) * 60;
}

bool ProbeDue(const QDateTime& last, const QDateTime& now, double minutes)
{
    const int64_t seconds = IntervalSeconds(minutes);
    if (seconds < 0)
        return false;
    // With `last` at second 1000 and one minute, 1060 is not yet due and 1061 is.
    return last.toSecsSinceEpoch() + seconds < now.toSecsSinceEpoch();
}

} // namespace ProbeSchedule
