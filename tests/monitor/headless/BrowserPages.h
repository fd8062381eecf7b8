#pragma once

// The pages of the page server (tests/monitor/job/peers/page_server.py) that a check with or without a
// content rule meets, and the verdict a person in a browser reaches on each: one table for Tavisent
// --check, the window, and check_http.

#include <QByteArray>
#include <QString>

// One page of the page server and the verdict a person in a browser reaches on it.
struct PageCase {
    const char* name;
    const char* path;
    const char* mustContain;    // empty: no such rule
    const char* mustNotContain; // empty: no such rule
    bool httpErrorIsDown;
    int exitCode;       // 0 OK, 2 CRITICAL
    const char* reason; // what the status line and the window's reason say; empty for an answer
    // check_http's own verdict, where it differs from the browser's by design; -1: the same.
    int checkHttp;
};

inline const PageCase kPages[] = {
    {"Plain", "/contains", "Welcome", "", false, 0, "", -1},
    {"TextMissing", "/dberror", "Welcome", "", false, 2, "the page does not contain \"Welcome\"", -1},
    {"Moved301ToThePage", "/to/301?/contains", "Welcome", "", false, 0, "", -1},
    {"Found302ToAnError", "/to/302?/dberror", "Welcome", "", false, 2,
     "the page does not contain \"Welcome\" (after redirects, at @/dberror)", -1},
    {"SeeOther303Absolute", "/to/303?@/contains", "Welcome", "", false, 0, "", -1},
    {"Temporary307ToAnError", "/to/307?/dberror", "", "database", false, 2,
     "the page contains \"database\" (after redirects, at @/dberror)", -1},
    {"Permanent308ToThePage", "/to/308?/contains", "", "database", false, 0, "", -1},
    {"TenHops", "/hops/10", "Welcome", "", false, 0, "", -1},
    // check_http takes an eleventh redirect for a warning only.
    {"ElevenHops", "/hops/11", "Welcome", "", false, 2, "more than 10 redirects", 1},
    {"Loop", "/loop", "Welcome", "", false, 2, "more than 10 redirects", -1},
    // check_http undoes no content coding: it looks for the text in the compressed bytes.
    {"RawDeflate", "/deflate-raw", "Welcome", "", false, 0, "", 2},
    {"ZlibDeflate", "/deflate-zlib", "Welcome", "", false, 0, "", 2},
    {"Brotli", "/br", "", "database", false, 2, "the page is encoded as br, which Tavisent cannot read", 0},
    // check_http judges a body cut short by what came of it, and cannot tell a chunked one at all.
    {"CutShort", "/short", "Welcome", "", false, 2, "the answer ended after 53 of 5,053 bytes", 0},
    {"ChunkedWithoutItsLastChunk", "/chunk-cut", "Welcome", "", false, 2,
     "the answer ended after 59 bytes, before its last chunk", 3},
    // check_http reads the bytes as they are: UTF-16 and Latin-1 are not what it was given.
    {"Utf16ByItsMark", "/bom16", "Welcome", "", false, 0, "", 2},
    {"Latin1InMetaCharset", "/meta-latin1", "Café ouvert", "", false, 0, "", 2},
    {"Latin1InMetaHttpEquiv", "/meta-equiv", "Café ouvert", "", false, 0, "", 2},
    // A missing page is an answer unless an HTTP error is down; check_http warns of every 4xx.
    {"NotFoundWithoutRules", "/nothere", "", "", false, 0, "", 1},
    {"ServerErrorIsDown", "/error500", "", "", true, 2, "HTTP 500 Error", -1},
    // Without a content rule a redirect is the answer, as it always was; check_http is told to follow.
    {"RedirectWithoutRulesIsAnAnswer", "/to/301?/nothere", "", "", true, 0, "", 1},
};

inline QString pageServer()
{
    return QStringLiteral(TAVISENT_SOURCE_DIR "/tests/monitor/job/peers/page_server.py");
}

// "@" in a row's texts stands for the page server's base address.
inline QString filled(const char* text, const QString& base)
{
    return QString::fromUtf8(text).replace(u'@', base);
}

// The lines of the [Options] section that set a row's rules, as a user would have saved them.
inline QByteArray rulesIni(const PageCase& c)
{
    QByteArray ini;
    if (*c.mustContain)
        ini += QByteArray("MustContain=") + c.mustContain + "\n";
    if (*c.mustNotContain)
        ini += QByteArray("MustNotContain=") + c.mustNotContain + "\n";
    if (c.httpErrorIsDown)
        ini += "DownOnHttpError=1\n";
    return ini;
}
