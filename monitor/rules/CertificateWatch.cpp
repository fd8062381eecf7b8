/*
 * Finds the earliest end among a site's certificates, words it, and decides at each check whether
 * a warning is due. Observe carries the end and two flags from one check to the next, so a warning
 * already given is not repeated.
 */
#include "monitor/rules/CertificateWatch.h"

#include "monitor/rules/DateFormats.h"

#include <algorithm>

QDateTime FirstCertificateEnd(const QList<QDateTime>& ends)
{
    QDateTime first;
    for (const QDateTime& end : ends)
        if (end.isValid() && (!first.isValid() || end < first))
            first = end;
    return first;
}

int CertificateDaysLeft(const QList<QDateTime>& ends, const QDateTime& now)
{
    const QDateTime first = FirstCertificateEnd(ends);
    // No valid end also gives 0, so Observe tests the end itself before it counts days.
    if (!first.isValid())
        return 0;
    // Whole days remaining, as a person counts them: 3 days and 1 hour is 3 days.
    return int(now.secsTo(first) / 86400);
}

QString CertificateEndsText(int daysLeft)
{
    if (daysLeft <= 0)
        return QStringLiteral("certificate ends in less than a day");
    return daysLeft == 1 ? QStringLiteral("certificate ends in 1 day")
                         : QStringLiteral("certificate ends in %1 days").arg(daysLeft);
}

QString CertificateEndsBrief(int daysLeft)
{
    return daysLeft <= 0 ? QStringLiteral("cert: < 1 d") : QStringLiteral("cert: %1 d").arg(daysLeft);
}

QString CertificateExpiredText(const QDateTime& end)
{
    return QStringLiteral("certificate expired on %1").arg(FormatDateMDY(end.toLocalTime()));
}

CertificateWatch::Step CertificateWatch::Observe(const QList<QDateTime>& ends, const QDateTime& now,
                                                 int warnDays)
{
    Step step;
    const QDateTime end = FirstCertificateEnd(ends);
    // Returns before the memory is touched, so a check without a certificate end keeps the flags.
    if (!end.isValid() || warnDays <= 0)
        return step;
    // A renewed certificate is warned of again when its own end comes near.
    if (!m_end.isValid() || end > m_end) {
        // The same or an earlier end leaves both flags as they are.
        m_warnedFirst = false;
        m_warnedLast = false;
    }
    m_end = end;
    const int days = CertificateDaysLeft(ends, now);
    // Compares the times, since the day count is 0 both just before and just after the end.
    if (now >= end) {
        step.expired = true;
        step.reason = CertificateExpiredText(end);
        return step;
    }
    if (days > warnDays)
        return step;
    step.shown = CertificateEndsText(days);
    step.brief = CertificateEndsBrief(days);
    const QString warning =
        step.shown +
        QStringLiteral(" (on %1 %2)").arg(FormatDateMDY(end.toLocalTime()), FormatTime12(end.toLocalTime()));
    // With warnDays 14, day 14 sends the first warning and day 1 the last. Setting both flags here
    // keeps a watch that begins this late from sending a second one.
    if (days <= 1 && !m_warnedLast) {
        step.warning = warning;
        m_warnedLast = m_warnedFirst = true;
    } else if (!m_warnedFirst) {
        step.warning = warning;
        m_warnedFirst = true;
    }
    return step;
}
