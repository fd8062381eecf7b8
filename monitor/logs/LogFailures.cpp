/*
 * Reports a failed write once per path; later failures there stay silent, whatever their reason.
 */
#include "monitor/logs/LogFailures.h"

#include "platform/interfaces/Diagnostics.h"

void LogFailures::Report(const QString& path, const QString& why)
{
    if (m_reported.contains(path))
        return;
    m_reported << path;
    Diagnostic(QStringLiteral("cannot write %1: %2").arg(path, why));
}
