#pragma once

#include "monitor/rules/CertificateWatch.h"
#include "monitor/rules/ContentCheck.h"
#include "monitor/rules/PageCheckRules.h"
#include "monitor/rules/SlowSpell.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class IInet;

// What the job learns from one check beyond whether the server answered.
struct PageVerdict {
    // The check fails although the server answered (content), or its certificate has ended.
    bool failed = false;
    QString reason;
    // Warnings to send now: the certificate's end, a slow spell.
    QStringList warnings;
    // What the window and the tray say while it holds ("certificate ends in 3 days"); empty: nothing.
    QString shown;
    // The same in a few characters, for the status bar's panel ("cert: 3 d").
    QString brief;
};

// Redirects a check with a content rule follows, as a browser does, to the page it judges.
inline constexpr int RedirectLimit = 10;

// The reason a page fails for: why its answer cannot be judged (`problem`, from the transfer control),
// else the content rule's reason; "(after redirects, at <shown>)" when the page judged is not the
// address checked. Empty when it passes.
QString PageReason(const QString& problem, const QString& content, const QString& checked,
                   const QString& shown);
// "more than 10 redirects".
QString TooManyRedirects();

// The checks of a page beyond the answer itself, over the transfer control: asks for the body when a
// content rule is set (following redirects to the page a browser would show) and reads it as it comes,
// times the answer, and looks at the certificate's end.
// With every rule off it asks nothing of the control and judges nothing.
class PageChecks
{
public:
    void SetRules(const PageCheckRules& rules) { m_rules = rules; }

    // Just before the request goes out.
    void Begin(IInet& inet);
    // Every state the control reports while the request runs: the body is read as it comes.
    void StateReported(IInet& inet, int16_t state);
    // The request's final state; `https` when the watched address is one.
    PageVerdict Finish(IInet& inet, int16_t state, bool https);
    // The page's own bytes read by the last check (after its coding was undone); 0 when none were asked.
    qint64 BodyBytes() const { return m_bodyBytes; }

private:
    void take(IInet& inet);
    // The certificate's warnings sent before this start, read at the first https check; what is
    // sent now is kept for the next start, so a start at login does not warn again every day.
    void recallCertificate();
    void keepCertificate();

    PageCheckRules m_rules;
    std::optional<ContentCheck> m_content;
    int64_t m_startMs = 0;
    qint64 m_bodyBytes = 0;
    SlowSpell m_slow;
    CertificateWatch m_certificate;
    bool m_certificateRecalled = false;
};
