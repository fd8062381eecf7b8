#pragma once

#include "monitor/rules/AlertReason.h"

#include <QString>
#include <cstdint>

// Which outcomes of a check count as the server being down. The defaults are the monitor's own:
// only a server that cannot be connected to is down, a time-out changes nothing, an unresolved name
// ends the job, and the first failure raises the alert.
struct CheckRules {
    bool httpErrorIsDown = false;    // a status of 400 or above counts as down
    bool timeoutIsDown = false;      // a request that times out counts as down
    bool nameNotFoundIsDown = false; // an unresolved name counts as down instead of ending the job
    int failuresBeforeAlert = 1;     // consecutive failed checks before the outage is declared
};

// What one finished request means for the job.
enum class CheckOutcome {
    Up,           // the server answered
    Down,         // the server is down
    NameNotFound, // the job ends: the name does not resolve
    NoChange,     // nothing visible changes; the next check comes at its normal time
};

// `state` is the transfer control's final state (12 completed, 11 error), `responseCode` its error
// number, `responseInfo` the status of a completed answer ("503 Service Unavailable").
CheckOutcome ClassifyCheck(int16_t state, int32_t responseCode, const QString& responseInfo,
                           const CheckRules& rules);

// The same with the page's own verdict: a page that fails its content rule, or a certificate that has
// ended, fails as a refused connection does. With the outcome, how the check ended as its alert tells
// it: the page's reason when the page decided it; otherwise (a 500 page under "an HTTP error is down")
// the answer's status.
struct CheckJudgement {
    CheckOutcome outcome;
    AlertReason::CheckEnd end;
};
CheckJudgement JudgeCheck(int16_t state, int32_t responseCode, const QString& responseInfo, bool pageFailed,
                          const QString& pageReason, const CheckRules& rules);

// The HTTP status at the start of a completed answer's status text; 0 when there is none.
int HttpStatusOf(const QString& responseInfo);

// Whether this failure, the `failuresInARow`-th in a row, declares the outage: an outage already
// declared stays so at every further failure.
bool DeclaresOutage(int failuresInARow, bool serverDown, const CheckRules& rules);

struct AlertOptions;
// The rules the alert options choose.
CheckRules CheckRulesOf(const AlertOptions& options);
