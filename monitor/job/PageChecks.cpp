/*
 * Judges what an answer holds, how long it took and when its certificate ends. Begin sets the
 * control's limits and starts the timing, StateReported drains the body into the content check as
 * it arrives, and Finish reads the rest and gathers one verdict. They must run in that order for
 * each request. The slow spell and the certificate's memory live on across requests, and the
 * latter is also kept in the settings.
 */
#include "monitor/job/PageChecks.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Clock.h"
#include "platform/core/SettingsStore.h"
#include "platform/interfaces/IInet.h"

#include <utility>

namespace
{
// What one read of the body takes.
constexpr qint64 kChunkBytes = 256 * 1024;

const QString StateSection = QStringLiteral("State");
const QString KeyWarnedEnd = QStringLiteral("CertificateWarnedEnd");
const QString KeyWarned = QStringLiteral("CertificateWarned");
} // namespace

void PageChecks::recallCertificate()
{
    // The flag is set before the read, so only the first call loads. A later load would replace
    // what the watch has learned since with older stored values.
    if (std::exchange(m_certificateRecalled, true))
        return;
    CertificateWatch::Remembered r;
    r.end = QDateTime::fromString(Settings().GetSetting(ExeName(), StateSection, KeyWarnedEnd), Qt::ISODate);
    const QString warned = Settings().GetSetting(ExeName(), StateSection, KeyWarned);
    r.warnedLast = warned == QStringLiteral("last");
    // The last warning implies the first: "last" sets both flags, "first" only this one, and other
    // text neither. Without a valid end date the watch stays as constructed.
    r.warnedFirst = r.warnedLast || warned == QStringLiteral("first");
    if (r.end.isValid())
        m_certificate = CertificateWatch(r);
}

void PageChecks::keepCertificate()
{
    const CertificateWatch::Remembered r = m_certificate.Memory();
    const QString warned = r.warnedLast    ? QStringLiteral("last")
                           : r.warnedFirst ? QStringLiteral("first")
                                           : QStringLiteral("none");
    Settings().SaveSetting(ExeName(), StateSection, KeyWarnedEnd, r.end.toUTC().toString(Qt::ISODate));
    Settings().SaveSetting(ExeName(), StateSection, KeyWarned, warned);
    // A file that cannot be written only costs a repeated warning at the next start.
    (void)Settings().Flush();
}

void PageChecks::Begin(IInet& inet)
{
    // A request whose job was stopped never reaches Finish, so its half-read content may still be
    // here and would mix with the new page.
    m_content.reset();
    m_bodyBytes = 0;
    // A content rule judges the page a browser shows: the redirects are followed to it.
    inet.SetBodyLimit(m_rules.ContentActive() ? ContentLimitBytes : 0);
    inet.SetRedirectLimit(m_rules.ContentActive() ? RedirectLimit : 0);
    m_startMs = CurrentClock().InstantMs();
}

void PageChecks::StateReported(IInet& inet, int16_t state)
{
    if (state == IInet::icResponseReceived || state == IInet::icResponseCompleted)
        take(inet);
}

void PageChecks::take(IInet& inet)
{
    // The limit is checked as well as the rule because a content rule may be set while a request
    // runs. That request went out with limit 0, so there is no body to judge.
    if (!m_rules.ContentActive() || inet.BodyLimit() <= 0)
        return;
    // Made at the first read rather than in Begin, because it needs the answer's Content-Type
    // header.
    if (!m_content)
        m_content.emplace(m_rules, inet.GetHeader(QStringLiteral("Content-Type")));
    // An empty chunk ends this round only; the next reported state goes on feeding the same
    // content check.
    for (QByteArray chunk = inet.GetChunk(kChunkBytes); !chunk.isEmpty();
         chunk = inet.GetChunk(kChunkBytes)) {
        m_bodyBytes += chunk.size();
        m_content->Feed(chunk);
    }
}

PageVerdict PageChecks::Finish(IInet& inet, int16_t state, bool https)
{
    PageVerdict verdict;
    const bool answered = state == IInet::icResponseCompleted;
    if (answered) {
        // Whenever the body was asked for, this makes the content check, so an answer without a body
        // is judged as an empty page.
        take(inet);
        if (m_content) {
            verdict.reason = PageReason(inet.AnswerProblem(), m_content->Verdict(inet.BodyCut()), inet.URL(),
                                        inet.FinalURL());
            verdict.failed = !verdict.reason.isEmpty();
        }
        // The time runs from Begin to here, so it includes reading the body. Requests that ended
        // in an error are not counted as slow or quick.
        const QString slow =
            m_slow.Answer(CurrentClock().InstantMs() - m_startMs, m_rules.SlowSeconds, m_rules.SlowTimes);
        if (!slow.isEmpty())
            verdict.warnings << slow;
    }
    m_content.reset();

    // Outside the answered branch on purpose: a request that ended in an error still has its
    // certificate looked at.
    if (https && m_rules.CertWarnDays > 0) {
        recallCertificate();
        const CertificateWatch::Remembered before = m_certificate.Memory();
        const CertificateWatch::Step step =
            m_certificate.Observe(inet.CertificateEnds(), CurrentClock().Now().toUTC(), m_rules.CertWarnDays);
        // Saved only when a warning goes out and the memory has changed, so ordinary checks do not
        // write the settings.
        if (!step.warning.isEmpty() && !(m_certificate.Memory() == before))
            keepCertificate();
        verdict.shown = step.shown;
        verdict.brief = step.brief;
        if (!step.warning.isEmpty())
            verdict.warnings << step.warning;
        // A content failure found above keeps its own reason; the ended certificate supplies one
        // only when nothing else failed.
        if (step.expired && !verdict.failed) {
            verdict.failed = true;
            verdict.reason = step.reason;
        }
    }
    return verdict;
}

QString PageReason(const QString& problem, const QString& content, const QString& checked,
                   const QString& shown)
{
    // A body that cannot be read fails every rule, a must-not rule too: what it holds is unknown.
    const QString reason = problem.isEmpty() ? content : problem;
    // The redirect limit's reason is recognised by its exact text and returned bare, since it
    // already speaks of redirects. Blanks around either address do not count as a redirect.
    if (reason.isEmpty() || reason == TooManyRedirects() || shown.trimmed() == checked.trimmed())
        return reason;
    return reason + QStringLiteral(" (after redirects, at %1)").arg(shown);
}

QString TooManyRedirects()
{
    return QStringLiteral("more than %1 redirects").arg(RedirectLimit);
}
