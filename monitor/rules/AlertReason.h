#pragma once

#include <QString>
#include <cstdint>

// Why a check failed, in the few words an alert gives after "Reason: ". Pure, so every channel (mail,
// notification, local message, webhook) says the same.
namespace AlertReason
{

// What the check ended with: the transfer control's final state (12 completed, 11 error), its error
// number after state 11 and the text that goes with the outcome (the status line of a completed
// answer, the error's description otherwise).
struct CheckEnd {
    int16_t state = 0;
    int32_t number = 0;
    QString info;
    // A failed page check's own reason (the content, the certificate); it comes before the answer's.
    QString page = {};
};

// "HTTP 500 Internal Server Error", "connection refused", "no connection within 20 s",
// "no complete answer within 60 s", "server name not resolved", "proxy: ..."; for any other failure
// the control's own description. Empty when the check did not fail.
QString Text(const CheckEnd& end);

// The line the alert texts end with: "Reason: " and the reason; empty for an empty reason.
QString Line(const QString& reason);

} // namespace AlertReason
