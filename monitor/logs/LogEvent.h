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
// The event texts are padded with blanks to this width; the longest one is not.
inline constexpr int kEventWidth = 19;

} // namespace EventLogText
