/*
 * Turns an alert event into the words each kind of channel shows. Mail picks subject and body by
 * the event's kind, and the network message and the local box are both made from its result, so a
 * change to a mail's text changes those two as well. Notification has its own, shorter sentences.
 * The functions keep no state and work only from the event they are given.
 */
#include "monitor/alerts/AlertWording.h"

#include "monitor/rules/AlertReason.h"
#include "monitor/rules/AlertText.h"
#include "monitor/rules/DateFormats.h"

namespace
{

const QString CrLf = QStringLiteral("\r\n");

QString url(const AlertEvent& event)
{
    return AlertText::TrimBlanks(event.url);
}

// The closing lines every mail shares: who noticed and when.
QString stamp(const QString& verb, const QDateTime& at)
{
    return verb + QStringLiteral(" by Tavisent at") + CrLf + FormatTime12(at) + CrLf + FormatDateMDY(at);
}

// An empty reason returns the text unchanged, with no line end added. Mails pass CrLf as the line
// end, notifications a plain newline.
QString withReason(QString text, const QString& lineEnd, const QString& reason)
{
    if (!reason.isEmpty())
        text += lineEnd + AlertReason::Line(reason);
    return text;
}

} // namespace

namespace AlertWording
{

Text Mail(const AlertEvent& event)
{
    switch (event.kind) {
    case AlertKind::Up:
        // A recovery takes no reason line, even if the event carries one.
        return {AlertText::RecoverySubject(),
                AlertText::RecoveryBody(event.url, event.outageSeconds, event.time, event.time)};
    case AlertKind::Test:
        return {AlertText::Subject() + QStringLiteral(" (test)"),
                CrLf + QStringLiteral("This is a test alert for Web Site ") + url(event) +
                    QStringLiteral(".") + CrLf + CrLf + CrLf + stamp(QStringLiteral("sent"), event.time)};
    case AlertKind::Warning:
        return {QStringLiteral("Message Subject:   Web Warning"),
                withReason(CrLf + QStringLiteral("Attention! Web Site ") + url(event) + QStringLiteral(": ") +
                               event.detail + CrLf + CrLf + CrLf +
                               stamp(QStringLiteral("detected"), event.time),
                           CrLf, event.reason)};
    case AlertKind::Reminder:
        return {AlertText::ReminderSubject(event.reminder),
                withReason(AlertText::Body(event.url, event.time, event.time), CrLf, event.reason)};
    case AlertKind::Down:
        // Leaves the switch for the return below it, which words the outage and also gives a value
        // outside the enum a text.
        break;
    }
    return {AlertText::Subject(),
            withReason(AlertText::Body(event.url, event.time, event.time), CrLf, event.reason)};
}

QString NetworkMessage(const AlertEvent& event)
{
    // Mail adds the reason line itself, so the reason is cleared in a copy beforehand; the
    // caller's event keeps it for the other channels.
    AlertEvent plain = event;
    plain.reason.clear();
    const Text text = Mail(plain);
    return AlertText::NetworkMessage(text.subject, text.body);
}

QString LocalMessage(const AlertEvent& event)
{
    const Text text = Mail(event);
    return AlertText::LocalMessage(text.subject, text.body);
}

Text Notification(const AlertEvent& event)
{
    const QString site = url(event);
    const QString at = FormatTime12(event.time);
    switch (event.kind) {
    case AlertKind::Up:
        // The body fills its three places in one arg call, so a percent sign and digit inside the
        // address, as in "%20", are not taken for a place to fill.
        return {QStringLiteral("%1 is up again").arg(site),
                QStringLiteral("Web Site %1 is up again at %2; it was down for %3.")
                    .arg(site, at, AlertText::OutageLength(event.outageSeconds))};
    case AlertKind::Test:
        return {QStringLiteral("Tavisent test alert"),
                QStringLiteral("This is a test alert for Web Site %1, sent at %2.").arg(site, at)};
    case AlertKind::Warning:
        return {QStringLiteral("Warning for %1").arg(site),
                withReason(event.detail, QStringLiteral("\n"), event.reason)};
    case AlertKind::Reminder:
        // Reminder 3 ends its title with "(reminder 3)"; the time in the body is the event's own.
        return {QStringLiteral("%1 is still down (reminder %2)").arg(site).arg(event.reminder),
                withReason(QStringLiteral("Web Site %1 is still down; detected at %2.").arg(site, at),
                           QStringLiteral("\n"), event.reason)};
    case AlertKind::Down:
        break;
    }
    return {QStringLiteral("%1 is down").arg(site),
            withReason(QStringLiteral("Web Site %1 is down since %2.").arg(site, at), QStringLiteral("\n"),
                       event.reason)};
}

} // namespace AlertWording
