/*
 * Builds the header and the entries of the event log as strings and leaves the writing to its
 * callers. The title ends without a line end and each entry starts with one, so entries can simply
 * be appended. Event and response texts are put together separately, by code or by alert outcome.
 */
#include "monitor/logs/EventLogText.h"

#include "monitor/rules/DateFormats.h"

#include "platform/core/TextRules.h"

#include <QStringList>

namespace EventLogText
{

namespace
{
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

QString AsteriskLine()
{
    return QString(46, QLatin1Char('*'));
}

QString CreateDateLine(const QDateTime& now)
{
    return QStringLiteral("* Create Date: ") + TextRules::Blanks(4) + FormatDateMDY(now) +
           TextRules::Blanks(4) + FormatTime12(now) + QStringLiteral(" *");
}

QString TitleLine(TitleVariant variant)
{
    const QString head = TextRules::Blanks(3) + QStringLiteral("Date") + TextRules::Blanks(10) +
                         QStringLiteral("Time") + TextRules::Blanks(13);
    // Response starts after 52 characters here and after 49 in the other variant.
    if (variant == TitleVariant::StartUp)
        return head + QStringLiteral("Event ") + TextRules::Blanks(12) + QStringLiteral("Response");
    return head + QStringLiteral("Event") + TextRules::Blanks(10) + QStringLiteral("Response");
}

QStringList HeaderWrites(const QDateTime& now, TitleVariant variant)
{
    return {AsteriskLine() + kCrLf, CreateDateLine(now) + kCrLf, AsteriskLine() + kCrLf, TitleLine(variant)};
}

QString EventText(int16_t status)
{
    for (const EventHead& head : kEventHeads)
        if (head.code == status)
            return QString::fromLatin1(head.text).leftJustified(kEventWidth, QLatin1Char(' '));
    return {};
}

QString ResponseText(int16_t status)
{
    switch (status) {
    case kProgramStarts:
    case kTestingBegins:
    case kTestingStopped:
    case kServerUp:
    case kProgramCloses:
        return QStringLiteral("       OK");
    case kServerDown:
        // Relies on the sent outcome standing first in the table; AlertResponseText falls back on
        // this text too.
        return QString::fromLatin1(kAlertResponses[0].text);
    case kNameNotResolved:
        return QStringLiteral("  //Job not initiated");
    default:
        return {};
    }
}

QString Entry(int16_t status, const QDateTime& now)
{
    // A code without texts still gives a line with date and time, which ParseEventLine refuses
    // because no head matches.
    return kCrLf + FormatDateMDY(now) + TextRules::Blanks(4) + FormatTime12(now) + TextRules::Blanks(4) +
           EventText(status) + ResponseText(status);
}

QString AlertResponseText(AlertOutcome outcome)
{
    for (const AlertResponse& response : kAlertResponses)
        if (response.outcome == outcome)
            return QString::fromLatin1(response.text);
    return ResponseText(kServerDown);
}

QString AlertEntry(const QDateTime& at, AlertOutcome outcome)
{
    // For a sent alert this is the same string as Entry gives for kServerDown.
    return kCrLf + FormatDateMDY(at) + TextRules::Blanks(4) + FormatTime12(at) + TextRules::Blanks(4) +
           EventText(kServerDown) + AlertResponseText(outcome);
}

} // namespace EventLogText
