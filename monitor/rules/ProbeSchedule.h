#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

// When the page-load probe is due.
namespace ProbeSchedule
{

// The number at the start of a box's text: leading blanks, a sign, digits and a fraction
// ("25 min" gives 25); 0 when the text does not start with a number.
double LeadingNumber(const QString& text);
// The minutes between probes for the box's text, and whether the box must be corrected to "30"
// because its number is below 1.
struct Interval {
    double minutes;
    bool corrected;
};
Interval ProbeInterval(const QString& comboText);
// The interval in seconds, whole minutes; -1 for one too long for the calendar, which never elapses.
int64_t IntervalSeconds(double minutes);
// True when `last` plus `minutes` whole minutes is strictly earlier than `now`, both taken at whole
// seconds. An interval too long for the calendar never elapses.
bool ProbeDue(const QDateTime& last, const QDateTime& now, double minutes);

} // namespace ProbeSchedule
