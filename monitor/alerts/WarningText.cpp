/*
 * Builds a warning's subject and CRLF-separated body from the event's address, detail and time;
 * the full stop after the detail is added here, so the detail should come without one.
 */
#include "WarningText.h"

#include "DateFormats.h"
#include "TextRules.h"

namespace
{
const QString crlf = QStringLiteral("\r\n");
} // namespace

QString WarningText::Subject()
{
    return QStringLiteral("Message Subject:   Web Warning");
}

QString WarningText::Body(const AlertEvent& event)
{
    return crlf + QStringLiteral("Attention! Web Site ") + TextRules::TrimBlanks(event.url) +
           QStringLiteral(": ") + event.detail + QStringLiteral(".") + crlf + crlf +
           QStringLiteral("detected by Tavisent at") + crlf + FormatTime12(event.time) + crlf +
           FormatDateMDY(event.time);
}
