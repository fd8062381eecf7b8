/*
 * Finds the earliest end among a site's certificates, counts the days to it and decides what to
 * say. Observe is called per check and remembers the end and the warnings given, so repeated
 * checks don't repeat a warning.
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
    if (!first.isValid())
        return 0;
    const qint64 seconds = now.secsTo(first);
    // Division drops the fraction toward zero: ended an hour ago gives 0, 25 hours ago gives -1.
    if (seconds <= 0)
        return int(seconds / 86400);
    // Rounds up: 2 days and 1 hour are 176400 s, which gives 3.
    return int((seconds + 86399) / 86400);
}

QString CertificateEndsText(int daysLeft)
{
    return daysLeft == 1 ? QStringLiteral("certificate ends in 1 day")
                         : QStringLiteral("certificate ends in %1 days").arg(daysLeft);
}

QString CertificateExpiredText(const QDateTime& end)
{
    return QStringLiteral("certificate expired on %1").arg(FormatDateMDY(end.toLocalTime()));
}

CertificateWatch::Step CertificateWatch::Observe(const QList<QDateTime>& ends, const QDateTime& now,
                                                 int warnDays)
{
    Step step;
    // Without a valid end, or with warnDays at 0 or less, the step stays empty, even for an
    // expired certificate.
    const QDateTime end = FirstCertificateEnd(ends);
    if (!end.isValid() || warnDays <= 0)
        return step;
    // A renewed certificate is warned of again when its own end comes near.
    if (!m_end.isValid() || end > m_end) {
        m_warnedFirst = false;
        m_warnedLast = false;
    }
    m_end = end;
    const int days = CertificateDaysLeft(ends, now);
    if (days <= 0) {
        step.expired = true;
        step.reason = CertificateExpiredText(end);
        return step;
    }
    if (days > warnDays)
        return step;
    step.shown = CertificateEndsText(days);
    const QString warning =
        step.shown +
        QStringLiteral(" (on %1 %2)").arg(FormatDateMDY(end.toLocalTime()), FormatTime12(end.toLocalTime()));
    if (days <= 1 && !m_warnedLast) {
        step.warning = warning;
        // Marks both, so a certificate first seen on its last day gets one warning, not two.
        m_warnedLast = m_warnedFirst = true;
    } else if (!m_warnedFirst) {
        step.warning = warning;
        m_warnedFirst = true;
    }
    return step;
}
