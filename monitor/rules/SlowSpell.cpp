/*
 * Collects slow answers until enough have come in a row, then gives one warning listing their
 * times and stays silent until a reset.
 */
#include "monitor/rules/SlowSpell.h"

#include <QStringList>

QString SlowSpell::Answer(int64_t ms, double slowSeconds, int slowTimes)
{
    // An answer exactly at the limit is not slow: 5000 ms against 5 s ends the spell, as does a
    // rule switched off.
    if (slowSeconds <= 0 || slowTimes <= 0 || double(ms) <= slowSeconds * 1000) {
        m_times.clear();
        m_warned = false;
        return {};
    }
    // Later slow answers are not stored, so a long spell does not make m_times grow.
    if (m_warned)
        return {};
    m_times.push_back(ms);
    if (int(m_times.size()) < slowTimes)
        return {};
    m_warned = true;
    return SlowText(slowSeconds, m_times);
}

QString SlowText(double slowSeconds, const std::vector<int64_t>& times)
{
    QStringList measured;
    for (const int64_t ms : times)
        measured << QStringLiteral("%1 s").arg(double(ms) / 1000, 0, 'f', 1);
    const QString limit = QString::number(slowSeconds, 'g', 6);
    return times.size() == 1
               ? QStringLiteral("the answer took longer than %1 s: %2").arg(limit, measured.join(u", "))
               : QStringLiteral("the answer took longer than %1 s %2 times in a row: %3")
                     .arg(limit)
                     .arg(times.size())
                     .arg(measured.join(QStringLiteral(", ")));
}
