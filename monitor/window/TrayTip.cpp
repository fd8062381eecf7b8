/*
 * Builds the tray tip from the job's state: a job with a site returns its own sentence with any
 * pause added, while an idle one leaves the switch for the texts at the end.
 */
#include "monitor/window/TrayTip.h"

#include "monitor/rules/DateFormats.h"
#include "platform/core/TextRules.h"

QString TipSiteName(const QString& address)
{
    QString site = TextRules::TrimBlanks(address);
    for (const QLatin1String scheme : {QLatin1String("http://"), QLatin1String("https://")})
        if (site.startsWith(scheme, Qt::CaseInsensitive))
            site.remove(0, scheme.size());
    if (const qsizetype slash = site.indexOf(QLatin1Char('/')); slash >= 0)
        site.truncate(slash);
    return site;
}

QString TrayTip(JobState state, const QString& address, const QDateTime& downSince, const QString& pause)
{
    const QString prefix = QStringLiteral("Tavisent: ");
    const QString paused = pause.isEmpty() ? QString() : QStringLiteral(", paused ") + pause;
    const QString site = TipSiteName(address);
    switch (state) {
    case JobState::Safe:
        return prefix + site + QStringLiteral(" is up") + paused;
    case JobState::Alert:
        return prefix + site + QStringLiteral(" is DOWN since ") + FormatTime12(downSince) + paused;
    case JobState::NameNotFound:
        return prefix + site + QStringLiteral(": ") + StatusText(state) + paused;
    case JobState::Idle:
        break;
    }
    // No site is named here; a pause of "until resumed" gives "Tavisent: alerts paused until
    // resumed".
    if (!pause.isEmpty())
        return prefix + QStringLiteral("alerts paused ") + pause;
    return prefix + QStringLiteral("right click for menu");
}
