#pragma once

#include "monitor/logs/LogEvent.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

// The event log's exact layout. The file never ends with a line end: the header's title line has
// none and every entry begins with CR LF.
namespace EventLogText
{

enum class TitleVariant {
    StartUp, // written when the program's start creates the log
    Menu,    // written by the menu's "Create Log" command
};

QString AsteriskLine();                       // 46 asterisks, no line end
QString CreateDateLine(const QDateTime& now); // "* Create Date: ", no line end
QString TitleLine(TitleVariant variant);      // no line end
// The four header lines as the four writes that put them in: lines 1 to 3 with CR LF, then the title.
QStringList HeaderWrites(const QDateTime& now, TitleVariant variant);

// Event and response texts of codes 1 to 7; empty for any other code.
QString EventText(int16_t status);
QString ResponseText(int16_t status);
// CR LF, date, 4 blanks, time, 4 blanks, event text, response text.
QString Entry(int16_t status, const QDateTime& now);
// Code 4's response for each outcome: "   Alert sent", " Alert failed" (at least one channel was on
// and every one failed) or " Alert paused" (a pause held the alert back), all ending in one column.
QString AlertResponseText(AlertOutcome outcome);
// Code 4's entry, with the response of its outcome.
QString AlertEntry(const QDateTime& at, AlertOutcome outcome);

} // namespace EventLogText
