#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// Whole days left before the first of `ends` (the certificates a site presented), counted as a
// person does: a certificate that ends 2 days and 1 hour from now ends "in 3 days", one that ends in
// an hour "in 1 day". 0 or less once it has ended.
int CertificateDaysLeft(const QList<QDateTime>& ends, const QDateTime& now);

// The first of `ends`; invalid when there is none.
QDateTime FirstCertificateEnd(const QList<QDateTime>& ends);

// "certificate ends in 3 days", "certificate ends in 1 day", "certificate ends in less than a day".
QString CertificateEndsText(int daysLeft);
// "cert: 3 d", "cert: < 1 d": the days left where only a few characters fit.
QString CertificateEndsBrief(int daysLeft);
// "certificate expired on 12/24/2026", the date in the user's local time.
QString CertificateExpiredText(const QDateTime& end);

// The warnings of one site's certificate over its checks: one when the days left first fall to the
// chosen number, one more at the last day, never one a day. A certificate that was renewed (a later
// end) starts again.
class CertificateWatch
{
public:
    struct Step {
        QString warning; // the warning to send now; empty: none
        QString shown;   // what the window and the tray say while the end is near; empty: nothing
        QString brief;   // the same in a few characters, for a narrow panel ("cert: 3 d")
        bool expired = false;
        QString reason; // for an expired certificate: "certificate expired on ..."
    };

    // What the watch knows between starts: the end it last warned of, and how far.
    struct Remembered {
        QDateTime end;
        bool warnedFirst = false;
        bool warnedLast = false;
        bool operator==(const Remembered&) const = default;
    };

    CertificateWatch() = default;
    explicit CertificateWatch(const Remembered& remembered)
        : m_end(remembered.end), m_warnedFirst(remembered.warnedFirst), m_warnedLast(remembered.warnedLast)
    {
    }
    Remembered Memory() const { return {m_end, m_warnedFirst, m_warnedLast}; }

    Step Observe(const QList<QDateTime>& ends, const QDateTime& now, int warnDays);

private:
    QDateTime m_end;
    bool m_warnedFirst = false;
    bool m_warnedLast = false;
};
