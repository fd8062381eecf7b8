/*
 * Builds the note lines that head the exported files and writes durations in the form the tools
 * read.
 */
#include "monitor/outbound/ExportNotes.h"

namespace ExportNotes
{

QString Comments(const QStringList& lines, const QString& marker)
{
    QString out;
    for (const QString& line : lines)
        out += marker + ' ' + line + '\n';
    return out;
}

QStringList DesktopOnly()
{
    return {
        QStringLiteral("- the browser probe (the page-load times measured in a real browser);"),
        QStringLiteral("- the network message to other computers;"),
        QStringLiteral("- the tone, the red window and the tray's blinking on this desktop;"),
    };
}

QStringList OutageInterval(const ExportSite& site, const QString& here)
{
    // Zero or less means that an outage does not change the interval. With checkMinutes 15 and
    // failMinutes 5 the text says every 20 minutes, 15 plus 5. The two strings form one sentence
    // and must stay together.
    if (site.failMinutes <= 0)
        return {};
    return {QStringLiteral("- during an outage Tavisent checks every %1 minutes (the check interval %2")
                .arg(site.checkMinutes + site.failMinutes)
                .arg(site.checkMinutes),
            QStringLiteral("  plus %1 minutes after a failure); %2;").arg(site.failMinutes).arg(here)};
}

QStringList NotCarried(const ExportSite& site, const QStringList& more)
{
    QStringList lines = QStringList{QStringLiteral("Written by Tavisent's Export. Not carried over:")} +
                        DesktopOnly() +
                        OutageInterval(site, QStringLiteral("here the checks keep their interval"));
    // With this rule on, a time-out is a failure on both sides and there is no difference to note;
    // the same goes for the name rule below.
    if (!site.downOnTimeout)
        lines << QStringLiteral("- a time-out is not an outage to Tavisent (\"a time-out is down\" is off);")
              << QStringLiteral("  here a check that times out fails;");
    if (!site.downOnNameNotFound)
        lines << QStringLiteral("- a name that is not found is not an outage to Tavisent; here it fails;");
    lines += more;
    lines += QStringLiteral("- alert delivery: set up this tool's own alerting for the same recipients.");
    return lines;
}

QString Seconds(double s)
{
    // Six significant digits without trailing zeros: 10.0 gives "10".
    return QString::number(s, 'g', 6);
}

QString Minutes(qint64 minutes)
{
    // A negative value also gives "0s".
    return minutes > 0 ? QStringLiteral("%1m").arg(minutes) : QStringLiteral("0s");
}

} // namespace ExportNotes
