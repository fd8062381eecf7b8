#pragma once

#include "monitor/settings/MonitorSettings.h"

// The settings a job reads, as a test starts it: the address and the two intervals.
inline MonitorSettings JobSettings(const QString& address, const QString& checkMinutes,
                                   const QString& failMinutes)
{
    MonitorSettings s;
    s.WebSite = address;
    s.CheckMinutes = checkMinutes;
    s.FailMinutes = failMinutes;
    return s;
}
