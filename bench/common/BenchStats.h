#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

// The middle value (the mean of the two middle ones for an even count); 0 for none.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// One curl run whose `-w` format prints a time in seconds (time_total, time_starttransfer): that
// time in ms, 0 when curl did not finish within limitMs.
inline double curlMs(const QStringList& args, int limitMs)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"), args);
    curl.waitForFinished(limitMs);
    return curl.readAllStandardOutput().trimmed().toDouble() * 1000.0;
}
