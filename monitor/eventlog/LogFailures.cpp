/*
 * Prints a failed log write to standard error, the first time for each path.
 */
#include "LogFailures.h"

#include <cstdio>

void LogFailures::Report(const QString& path, const QString& why)
{
    if (m_reported.contains(path))
        return;
    m_reported << path;
    std::fprintf(stderr, "Tavisent: cannot write %s: %s\n", qPrintable(path), qPrintable(why));
}
