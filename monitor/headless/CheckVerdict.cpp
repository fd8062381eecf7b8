/*
 * Judges the facts of one finished check and puts them into words. Judge takes the outcome from
 * the shared outage rules, adds performance data and, for a page that is up, looks at the
 * certificate and the answer time. StatusLine then joins status, summary and performance data into
 * one printable line.
 */
#include "monitor/headless/CheckVerdict.h"

#include "monitor/rules/AlertReason.h"
#include "monitor/rules/CertificateWatch.h"
#include "platform/interfaces/IInet.h"

#include <QRegularExpression>
#include <QStringList>

namespace
{

// Unknown leaves the switch, so a value outside the enumeration also reads UNKNOWN.
QString word(CheckVerdict::Status status)
{
    switch (status) {
    case CheckVerdict::Status::Ok:
        return QStringLiteral("OK");
    case CheckVerdict::Status::Warning:
        return QStringLiteral("WARNING");
    case CheckVerdict::Status::Critical:
        return QStringLiteral("CRITICAL");
    case CheckVerdict::Status::Unknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

QString number(double value)
{
    return QString::number(value, 'f', 3);
}

// The thresholds as the guidelines write ranges: time warns above SlowSeconds, the certificate's
// days below CertWarnDays and are critical below one.
QString perfdata(const CheckVerdict::Met& met, const PageCheckRules& pageRules, std::optional<int> certDays)
{
    QStringList parts;
    // With 3 ms and SlowSeconds 5 this gives "time=0.003s;5;;0"; with SlowSeconds 0 the warning
    // field stays empty: "time=0.003s;;;0".
    parts << QStringLiteral("time=%1s;%2;;0")
                 .arg(number(double(met.milliseconds) / 1000.0),
                      pageRules.SlowSeconds > 0 ? QString::number(pageRules.SlowSeconds) : QString());
    if (met.bytes)
        parts << QStringLiteral("size=%1B;;;0").arg(*met.bytes);
    // With 20 days left and CertWarnDays 14 this gives "cert_days=20;14:;1:;0".
    if (certDays)
        parts << QStringLiteral("cert_days=%1;%2;1:;0")
                     .arg(*certDays)
                     .arg(pageRules.CertWarnDays > 0 ? QStringLiteral("%1:").arg(pageRules.CertWarnDays)
                                                     : QString());
    return parts.join(' ');
}

} // namespace

namespace CheckVerdict
{

// Down and the uncounted outcomes return early, so a certificate or slowness warning can only
// change a verdict that would be OK.
Told Judge(const Met& met, const CheckRules& rules, const PageCheckRules& pageRules)
{
    const CheckJudgement judged =
        JudgeCheck(met.state, met.number, met.info, met.pageFailed, met.pageReason, rules);
    const CheckOutcome outcome = judged.outcome;
    const AlertReason::CheckEnd& end = judged.end;
    std::optional<int> certDays;
    if (met.https && !met.certificateEnds.isEmpty())
        certDays = CertificateDaysLeft(met.certificateEnds, met.now);

    Told told;
    // Depends on the transfer's state, not on the outcome: a page that arrived but is judged down
    // still reports its time.
    if (met.state == IInet::icResponseCompleted)
        told.perfdata = perfdata(met, pageRules, certDays);
    QString reason = AlertReason::Text(end);
    // The summary needs some text: without a reason from the rules, the component's own
    // description is used, then a fixed phrase.
    if (reason.isEmpty())
        reason = met.info.isEmpty() ? QStringLiteral("no answer") : met.info;
    switch (outcome) {
    case CheckOutcome::Down:
        told.status = Status::Critical;
        told.summary = reason;
        return told;
    case CheckOutcome::NameNotFound:
    case CheckOutcome::NoChange:
        // The rules count this neither as an answer nor as down; a plugin says it could not tell.
        told.status = Status::Unknown;
        told.summary = reason + QStringLiteral(" (not counted as down)");
        return told;
    case CheckOutcome::Up:
        break;
    }
    told.status = Status::Ok;
    told.summary = QStringLiteral("%1 in %2 ms").arg(met.info.trimmed()).arg(met.milliseconds);
    // The limit itself warns: with CertWarnDays 14, 14 days left is a warning and 15 is not. A
    // value of 0 turns this off.
    if (certDays && pageRules.CertWarnDays > 0 && *certDays <= pageRules.CertWarnDays) {
        told.status = Status::Warning;
        told.summary += QStringLiteral(", ") + CertificateEndsText(*certDays);
    }
    // Only beyond the limit: with SlowSeconds 5, 5000 ms is still OK and 5001 ms warns. Its text
    // follows any certificate warning, so both can show.
    if (pageRules.SlowSeconds > 0 && double(met.milliseconds) > pageRules.SlowSeconds * 1000.0) {
        told.status = Status::Warning;
        told.summary += QStringLiteral(", the answer took longer than %1 s").arg(pageRules.SlowSeconds);
    }
    return told;
}

Told Unknown(const QString& why)
{
    return Told{Status::Unknown, why, {}};
}

QString StatusLine(const Told& told)
{
    // One line: what the summary holds of line breaks would start the plugin's long output.
    QString summary = told.summary;
    // A whole run of breaks becomes one space, so a blank line inside the text leaves no gap.
    summary.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    // A '|' in the text would start the performance data.
    summary.replace(u'|', u'/');
    // Both texts go in with one arg() call, so a "%2" inside the summary is not taken for a
    // placeholder.
    QString line = QStringLiteral("TAVISENT %1 - %2").arg(word(told.status), summary);
    if (!told.perfdata.isEmpty())
        line += QStringLiteral(" | ") + told.perfdata;
    return line;
}

} // namespace CheckVerdict
