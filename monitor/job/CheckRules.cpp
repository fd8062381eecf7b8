/*
 * Turns the way a request ended into a verdict for the job. JudgeCheck tidies the control's number
 * and status text, has ClassifyCheck weigh them against the rules, then lets a failed page
 * overrule a mild outcome. Nothing here keeps state: the caller counts the failures and hands the
 * count to DeclaresOutage.
 */
#include "monitor/job/CheckRules.h"

#include "monitor/settings/AlertOptions.h"
#include "platform/interfaces/IInet.h"

#include <algorithm>

int HttpStatusOf(const QString& responseInfo)
{
    // "503 Service Unavailable" gives 503; an empty text or "20" gives 0, which is below 400 and
    // so is not taken for an HTTP error.
    const QString code = responseInfo.trimmed().left(3);
    bool ok = false;
    const int status = code.toInt(&ok);
    return ok && code.size() == 3 ? status : 0;
}

CheckOutcome ClassifyCheck(int16_t state, int32_t responseCode, const QString& responseInfo,
                           const CheckRules& rules)
{
    if (state == IInet::icResponseCompleted) {
        if (rules.httpErrorIsDown && HttpStatusOf(responseInfo) >= 400)
            return CheckOutcome::Down;
        return CheckOutcome::Up;
    }
    if (state != IInet::icError)
        return CheckOutcome::NoChange;
    switch (responseCode) {
    case IInet::ErrorCannotConnect:
        return CheckOutcome::Down;
    case IInet::ErrorNameNotResolved:
        return rules.nameNotFoundIsDown ? CheckOutcome::Down : CheckOutcome::NameNotFound;
    case IInet::ErrorTimeout:
        return rules.timeoutIsDown ? CheckOutcome::Down : CheckOutcome::NoChange;
    default:
        return CheckOutcome::NoChange;
    }
}

CheckJudgement JudgeCheck(int16_t state, int32_t responseCode, const QString& responseInfo, bool pageFailed,
                          const QString& pageReason, const CheckRules& rules)
{
    // A completed answer has no error number, and only its status text is judged.
    const bool completed = state == IInet::icResponseCompleted;
    CheckJudgement judged{CheckOutcome::NoChange, {state, completed ? 0 : responseCode, responseInfo}};
    judged.outcome = ClassifyCheck(state, judged.end.number, completed ? responseInfo : QString(), rules);
    // A page can fail without a completed answer, as when the certificate has ended and the
    // request timed out. Down and NameNotFound stand as they are, so a 500 page already counted as
    // down is reported by its status and not by its content.
    if (pageFailed && (judged.outcome == CheckOutcome::Up || judged.outcome == CheckOutcome::NoChange)) {
        judged.outcome = CheckOutcome::Down;
        judged.end.page = pageReason;
    }
    return judged;
}

bool DeclaresOutage(int failuresInARow, bool serverDown, const CheckRules& rules)
{
    // The clamp makes 0 act as 1 and 50 as 10. With 3, the first two failures return false and the
    // third declares the outage.
    return serverDown || failuresInARow >= std::clamp(rules.failuresBeforeAlert, 1, 10);
}

CheckRules CheckRulesOf(const AlertOptions& options)
{
    CheckRules rules;
    rules.httpErrorIsDown = options.DownOnHttpError;
    rules.timeoutIsDown = options.DownOnTimeout;
    rules.nameNotFoundIsDown = options.DownOnNameNotFound;
    rules.failuresBeforeAlert = options.FailuresBeforeAlert;
    return rules;
}
