#pragma once

#include "monitor/job/CheckRules.h"
#include "monitor/rules/PageCheckRules.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// One check told as a monitoring plugin tells it (the Monitoring Plugins guidelines): a status, one
// line of text with performance data, an exit status. Pure: what the check met goes in, the line
// comes out.
namespace CheckVerdict
{

enum class Status { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

// What one check met.
struct Met {
    int16_t state = 0;           // the transfer control's final state (12 completed, 11 error)
    int32_t number = 0;          // its error number after state 11
    QString info;                // "200 OK", or the error's description
    bool pageFailed = false;     // the page checks failed it (content, an ended certificate)
    QString pageReason;          // and why
    qint64 milliseconds = 0;     // from the request's start to its end
    std::optional<qint64> bytes; // the page's size, where it is known
    bool https = false;
    QList<QDateTime> certificateEnds;
    QDateTime now;
};

struct Told {
    Status status = Status::Unknown;
    QString summary; // what follows "TAVISENT OK - "
    QString perfdata;
};

// The verdict under the outage rules and the page rules, as the window would reach it: down is
// CRITICAL with the alert's reason; an answer is OK, or WARNING when its certificate ends within
// CertWarnDays or it took longer than SlowSeconds; a check that the rules count neither way (a
// time-out that is not down, a name not resolved while that ends the job) is UNKNOWN with the reason.
Told Judge(const Met& met, const CheckRules& rules, const PageCheckRules& pageRules);

// "TAVISENT OK - 200 OK in 3 ms | time=0.003s;;;0 size=1234B;;;0".
QString StatusLine(const Told& told);
// An UNKNOWN that no check came to: settings that cannot be read, an address that is none.
Told Unknown(const QString& why);

inline int ExitCode(Status status)
{
    return int(status);
}

} // namespace CheckVerdict
