#pragma once

#include <QString>

// What a check looks at beyond whether the server answered: the page's content, the site's
// certificate and how long the answer took. Each is off as it comes, and then the check is the plain
// one. Stored in the settings' "Options" section under the names of the fields.
struct PageCheckRules {
    QString MustContain;            // the page must contain this; empty: no such rule
    QString MustNotContain;         // the page must not contain this; empty: no such rule
    bool ContentRegex = false;      // both are regular expressions rather than texts
    bool ContentIgnoreCase = false; // upper and lower case are the same
    int CertWarnDays = 0;           // warn this many days before the certificate ends; 0: off
    double SlowSeconds = 0;         // an answer longer than this is slow; 0: off
    int SlowTimes = 3;              // this many slow answers in a row raise the warning

    bool ContentActive() const { return !MustContain.isEmpty() || !MustNotContain.isEmpty(); }
    bool operator==(const PageCheckRules&) const = default;
};

inline constexpr int CertWarnDaysMax = 365;
inline constexpr double SlowSecondsMax = 600;
inline constexpr int SlowTimesMin = 1;
inline constexpr int SlowTimesMax = 10;
// What of a page is read and judged at most.
inline constexpr qint64 ContentLimitBytes = 10 * 1024 * 1024;
