#pragma once

#include <QDateTime>
#include <QString>

// The performance log's exact layout. Like the event log, the file never ends with a line end: the
// title line has none and every entry begins with CR LF.
namespace PerformanceLog
{

// 3 blanks, "Date", 10 blanks, "Time", 9 blanks, "LoadTime (ms)", 15 blanks, "URL": 61 characters.
QString TitleLine();
// The load time right-aligned in 5 characters; 5 characters or more are kept as they are.
QString LoadTimeText(const QString& pageLoadResult);
// The browser shows its own error page: the system's "res://C:\" pages or our browser's.
bool IsErrorPage(const QString& locationURL);
// The load-time text LoadFile writes: "    0" on an error page, else LoadTimeText.
QString LoadTimeField(const QString& pageLoadResult, const QString& locationURL);
// The longest address a log line holds.
inline constexpr qsizetype kMaxLoggedAddress = 2048;
// The address LoadFile writes: what the browser shows (LocationURL) when it reads as an address, else
// the address the probe navigated to; without control characters, which would break the line or
// drive a terminal that shows the log, and cut to kMaxLoggedAddress characters.
QString LoggedAddress(const QString& locationURL, const QString& navigatedAddress);
// CR LF, date, 4 blanks, time, 9 blanks, load-time field, 11 blanks, address.
QString Entry(const QDateTime& now, const QString& loadTimeField, const QString& locationURL);

} // namespace PerformanceLog
