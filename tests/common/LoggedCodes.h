#pragma once

#include "monitor/logs/EventLogParser.h"
#include "tests/common/Sandbox.h"

#include <QString>
#include <vector>

// The event codes an event log holds, in the order its entries were written, read as Load Times
// reads them.
inline std::vector<int> LoggedCodes(const QString& logPath)
{
    std::vector<int> codes;
    const QByteArray text = Sandbox::ReadAll(logPath);
    LogLines::LocalTimeMapper mapper;
    for (const QByteArray& line : text.split('\n')) {
        const char* end = line.constData() + line.size();
        if (end != line.constData() && end[-1] == '\r')
            --end;
        LogLines::EventRecord record;
        if (LogLines::ParseEventLine(line.constData(), end, mapper, record) && record.code != kLogCreated)
            codes.push_back(record.code);
    }
    return codes;
}
