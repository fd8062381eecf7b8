#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// Answers slower than a limit, so many in a row: one warning per spell, which ends at the first fast
// answer. Only answers count; a check that got none neither lengthens nor ends a spell.
class SlowSpell
{
public:
    // An answer that took `ms`; the warning to send now, else empty.
    QString Answer(int64_t ms, double slowSeconds, int slowTimes);

private:
    std::vector<int64_t> m_times; // the slow answers of the spell so far
    bool m_warned = false;
};

// "the answer took longer than 5 s 3 times in a row: 6.2 s, 7.0 s, 5.4 s"
QString SlowText(double slowSeconds, const std::vector<int64_t>& times);
