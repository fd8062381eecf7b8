#pragma once

#include <QDateTime>
#include <QString>

// The program's date and time texts. The separators are always "/" and ":" and the designators
// "AM" and "PM", whatever the desktop's locale: log columns must not move with it.

// "mm/dd/yyyy": two-digit month, day, four-digit year.
QString FormatDateMDY(const QDateTime& t);
// "hh:nn:ss AM/PM": 12-hour clock (01 to 12), minutes, seconds, a blank and AM or PM.
QString FormatTime12(const QDateTime& t);
