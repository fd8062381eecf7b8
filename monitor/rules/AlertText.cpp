/*
 * Builds the strings a check or an alert shows or sends, and reads the number in a minutes box.
 * Subjects and bodies are made separately; NetworkMessage and LocalMessage then join a pair of
 * them with line breaks. The functions keep no state and read no clock, so times and outage
 * lengths come from the caller.
 */
#include "monitor/rules/AlertText.h"

#include <algorithm>

#include "monitor/rules/DateFormats.h"

namespace
{
const QString crlf = QStringLiteral("\r\n");
const QString scheme = QStringLiteral("http://");
// Years of 366 days, 52,704,000 minutes in all.
constexpr int64_t kMaxMinutes = int64_t(100) * 366 * 24 * 60;
} // namespace

QString AlertText::Subject()
{
    return QStringLiteral("Message Subject:   Web Alert");
}

QString AlertText::ReminderSubject(int n)
{
    return Subject() + QStringLiteral(" (reminder %1)").arg(n);
}

QString AlertText::Body(const QString& address, const QDateTime& timeRead, const QDateTime& dateRead)
{
    return crlf + QStringLiteral("Attention! Web Site ") + TrimBlanks(address) + QStringLiteral(" is down.") +
           crlf + crlf + crlf + QStringLiteral("detected by Tavisent at") + crlf + FormatTime12(timeRead) +
           crlf + FormatDateMDY(dateRead);
}

QString AlertText::RecoverySubject()
{
    return QStringLiteral("Message Subject:   Web Recovery");
}

QString AlertText::RecoveryBody(const QString& address, int64_t outageSeconds, const QDateTime& timeRead,
                                const QDateTime& dateRead)
{
    return crlf + QStringLiteral("Attention! Web Site ") + TrimBlanks(address) +
           QStringLiteral(" is up again.") + crlf + crlf + QStringLiteral("It was down for ") +
           OutageLength(outageSeconds) + QStringLiteral(".") + crlf + crlf +
           QStringLiteral("detected by Tavisent at") + crlf + FormatTime12(timeRead) + crlf +
           FormatDateMDY(dateRead);
}

QString AlertText::OutageLength(int64_t seconds)
{
    // A negative length, as after a clock set back, reads as "0 s".
    seconds = std::max<int64_t>(0, seconds);
    // 3909 seconds give 1 h, then 309 left over give 5 min, and 9 s remain.
    const int64_t h = seconds / 3600, min = seconds % 3600 / 60, s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1 h %2 min %3 s").arg(h).arg(min).arg(s);
    if (min > 0)
        return QStringLiteral("%1 min %2 s").arg(min).arg(s);
    return QStringLiteral("%1 s").arg(s);
}

QStringList AlertText::NetSendNames(const QString& netSendList)
{
    // Pieces keep their blanks, and an empty list still gives one empty name.
    return netSendList.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

QString AlertText::NetworkMessage(const QString& subject, const QString& body)
{
    return subject + crlf + body;
}

QString AlertText::LocalMessage(const QString& subject, const QString& body)
{
    return subject + crlf + crlf + body;
}

QString AlertText::IdleCaption()
{
    return QStringLiteral(" Tavisent");
}

QString AlertText::UpCaption(const QString& address)
{
    // The path stays in this caption, unlike in DownCaption.
    return QString(address).remove(scheme) + QStringLiteral("  is up");
}

QString AlertText::DownCaption(const QString& address)
{
    QString host = QString(address).remove(scheme);
    // The scheme has to be gone by now, or its own slashes would be found first. The slash found
    // is kept: "host/a/b" becomes "host/".
    if (const qsizetype slash = host.indexOf(QLatin1Char('/')); slash >= 0)
        host.truncate(slash + 1);
    return host + QStringLiteral("  is down");
}

QString AlertText::NameNotResolvedCaption()
{
    return QStringLiteral(" Server name not resolved");
}

QString AlertText::BadUrlCaption()
{
    return QStringLiteral("Bad URL");
}

QString AlertText::ConnectionLostCaption()
{
    return QStringLiteral("Connection Lost");
}

QString AlertText::ErrorCaption(int32_t number)
{
    return QStringLiteral("Error ") + QString::number(number);
}

int64_t AlertText::MinutesValue(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    int64_t value = 0;
    // Reading stops at the first character that is no digit: "15x" gives 15, "1.5" gives 1 and
    // "-5" gives 0.
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        // Tested after each digit, so value stays small enough that the next multiplication cannot
        // overflow, however long the text.
        if (value > kMaxMinutes)
            return kMaxMinutes;
    }
    return value;
}
