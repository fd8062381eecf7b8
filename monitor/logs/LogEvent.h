#pragma once

#include <cstdint>

// The event codes of Tavisent.log, as WriteLogFile takes them. Code 0 is no entry: it stands for the
// head of a header block, which tells when the log was created, where a reader meets one.
enum LogEvent : int16_t {
    kLogCreated = 0,
    kProgramStarts = 1,
    kTestingBegins = 2,
    kTestingStopped = 3,
    kServerDown = 4, // the alert went out (or failed)
    kServerUp = 5,
    kProgramCloses = 6,
    kNameNotResolved = 7,
};

// What became of an outage's alert, as its log line (code 4) says: sent over at least one channel
// (or none was on), failed on every channel that was on, or held back by a pause of the alerts.
enum class AlertOutcome : int8_t { Sent, Failed, Paused };

namespace EventLogText
{

// The start of each entry's event text, the same bytes the writer pads and the reader looks for.
struct EventHead {
    const char* text;
    LogEvent code;
};
inline constexpr EventHead kEventHeads[] = {
    {"-Tavisent starts", kProgramStarts},
    {"-Testing begins", kTestingBegins},
    {"-Testing stopped", kTestingStopped},
    {"-WebServer is down", kServerDown},
    {"-WebServer is up", kServerUp},
    {"-Application closed", kProgramCloses},
    {"-WebName not resolved", kNameNotResolved},
};
// Code 4's response texts, all 13 characters wide so that "Alert ..." ends in the same column.
struct AlertResponse {
    const char* text;
    AlertOutcome outcome;
};
inline constexpr AlertResponse kAlertResponses[] = {
    {"   Alert sent", AlertOutcome::Sent},
    {" Alert failed", AlertOutcome::Failed},
    {" Alert paused", AlertOutcome::Paused},
};
// The event texts are padded with blanks to this width; the longest one is not.
inline constexpr int kEventWidth = 19;

} // namespace EventLogText
