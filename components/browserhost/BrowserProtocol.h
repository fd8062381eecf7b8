#pragma once

// The line protocol between a browser object (shdocvw.dll, in the owner's process) and its helper
// program (TavisentBrowser). One message per line, ASCII, ended by "\n": a word, then for some
// messages one blank and an argument. Addresses travel fully percent-encoded, so they hold no blank
// and no line break.
//
// Owner to helper, on the helper's standard input:
//   navigate <address>   load the address (already made a full address by the owner)
//   timing               ask for the document's Navigation Timing
//   end of input         the object was released: the helper ends its page and exits
//
// Helper to owner, on the helper's standard output:
//   hello <version>      first line, written before the engine starts
//   started <address>    the navigation asked for has begun
//   location <address>   the address shown now changed (a redirection, a new document)
//   renderer <pid>       the page's renderer process
//   complete <address>   the top-level document is complete; the address is what LocationURL gives
//   timing <ms>          answer to "timing": loadEventEnd - navigationStart, or -1
//   alive                once a second while the helper's event loop runs

#include <QByteArray>
#include <QByteArrayView>

namespace BrowserProtocol
{

// Raised whenever a message changes meaning, so that a stale helper beside a newer library is
// refused clearly instead of misunderstood.
inline constexpr int Version = 1;

inline constexpr char ProgramName[] = "TavisentBrowser";
// The helper's command-line option that names the owner's process id.
inline constexpr char OwnerOption[] = "--owner";

inline constexpr char Hello[] = "hello";
inline constexpr char Navigate[] = "navigate";
inline constexpr char Timing[] = "timing";
inline constexpr char Started[] = "started";
inline constexpr char Location[] = "location";
inline constexpr char Renderer[] = "renderer";
inline constexpr char Complete[] = "complete";
inline constexpr char Alive[] = "alive";

// How often the helper says it is alive, and how long the owner waits without hearing anything
// before it takes the helper for hung. The limit is generous: a loaded machine may hold a healthy
// engine back for a few seconds, and a false alarm costs a failed probe.
inline constexpr int AliveIntervalMs = 1000;
inline constexpr int SilenceLimitMs = 10000;

// No message comes near this length (addresses are cut far below it), nor does a healthy helper say
// more than a few lines a second; beyond either the helper is broken or hostile and is ended.
inline constexpr qsizetype MaxLineBytes = 64 * 1024;
inline constexpr qsizetype MaxLinesPerSecond = 300;

struct Message {
    QByteArray word;
    QByteArray argument;
};

inline Message Parse(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0)
        return {line.toByteArray(), {}};
    return {line.first(blank).toByteArray(), line.sliced(blank + 1).toByteArray()};
}

inline QByteArray Line(QByteArrayView word, QByteArrayView argument = {})
{
    QByteArray out = word.toByteArray();
    if (!argument.isEmpty())
        out += ' ' + argument.toByteArray();
    // A line break inside an argument would start a forged message.
    out.replace('\n', ' ').replace('\r', ' ');
    return out + '\n';
}

} // namespace BrowserProtocol
