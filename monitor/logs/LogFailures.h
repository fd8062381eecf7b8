#pragma once

#include <QString>
#include <QStringList>

// Says on standard error that a log could not be written, once per file and run: a log that cannot
// be written would otherwise repeat itself at every check.
class LogFailures
{
public:
    void Report(const QString& path, const QString& why);

private:
    QStringList m_reported;
};
