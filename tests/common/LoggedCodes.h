#pragma once

#include "EventLogText.h"
#include "Sandbox.h"

#include <QString>
#include <vector>

// The event codes an event log holds, in the order its entries were written.
inline std::vector<int> LoggedCodes(const QString& logPath)
{
    std::vector<int> codes;
    const QString text = QString::fromLatin1(Sandbox::ReadAll(logPath));
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        for (int16_t c = 1; c <= 7; ++c)
            if (line.contains(EventLogText::EventText(c) + EventLogText::ResponseText(c)) ||
                (c == 4 && line.contains(EventLogText::EventText(c) + EventLogText::AlertFailedText())))
                codes.push_back(c);
    return codes;
}
