/*
 * Composes the text of the event log: a header of four pieces, then a line for an event. A status
 * number picks both the event's wording and its response, so the two switches have to stay in
 * step. Nothing is written here; the line breaks inside the returned texts decide how the pieces
 * join.
 */
#include "EventLogText.h"

#include "DateFormats.h"

#include "TextRules.h"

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
    // 15 + 4 + 10 + 4 + 11 + 2 = 46 characters, as wide as the asterisk lines around it.
    return QStringLiteral("* Create Date: ") + TextRules::Blanks(4) + FormatDateMDY(now) +
           TextRules::Blanks(4) + FormatTime12(now) + QStringLiteral(" *");
}

QString TitleLine(TitleVariant variant)
{
    const QString head = TextRules::Blanks(3) + QStringLiteral("Date") + TextRules::Blanks(10) +
                         QStringLiteral("Time") + TextRules::Blanks(13);
    if (variant == TitleVariant::StartUp)
        return head + QStringLiteral("Event ") + TextRules::Blanks(12) + QStringLiteral("Response");
    return head + QStringLiteral("Event") + TextRules::Blanks(10) + QStringLiteral("Response");
}

QStringList HeaderWrites(const QDateTime& now, TitleVariant variant)
{
    // The title goes without a line break because an entry brings its own in front.
    return {AsteriskLine() + kCrLf, CreateDateLine(now) + kCrLf, AsteriskLine() + kCrLf, TitleLine(variant)};
}

QString EventText(int16_t status)
{
    // The wordings for 1 to 6 are padded to 19 characters so that their responses start from the
    // same column; 7 takes 21.
    switch (status) {
    case 1:
        return QStringLiteral("-Tavisent starts   ");
    case 2:
        return QStringLiteral("-Testing begins    ");
    case 3:
        return QStringLiteral("-Testing stopped   ");
    case 4:
        return QStringLiteral("-WebServer is down ");
    case 5:
        return QStringLiteral("-WebServer is up   ");
    case 6:
        return QStringLiteral("-Application closed");
    case 7:
        return QStringLiteral("-WebName not resolved");
    default:
        // An unknown status gives empty text, here and in ResponseText, so Entry still returns a
        // line with its date and time.
        return {};
    }
}

QString ResponseText(int16_t status)
{
    switch (status) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
        return QStringLiteral("       OK");
    case 4:
        return QStringLiteral("   Alert sent");
    case 7:
        return QStringLiteral("  //Job not initiated");
    default:
        return {};
    }
}

QString Entry(int16_t status, const QDateTime& now)
{
    return kCrLf + FormatDateMDY(now) + TextRules::Blanks(4) + FormatTime12(now) + TextRules::Blanks(4) +
           EventText(status) + ResponseText(status);
}

QString AlertFailedText()
{
    return QStringLiteral(" Alert failed");
}

QString AlertEntry(const QDateTime& at, bool failed)
{
    if (!failed)
        return Entry(4, at);
    // The failure text is 13 characters long, the same as the "Alert sent" response with its
    // blanks that it replaces.
    return kCrLf + FormatDateMDY(at) + TextRules::Blanks(4) + FormatTime12(at) + TextRules::Blanks(4) +
           EventText(4) + AlertFailedText();
}

} // namespace EventLogText
