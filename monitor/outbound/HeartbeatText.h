#pragma once

#include "monitor/outbound/OutboundRequest.h"
#include "monitor/settings/OutboundOptions.h"

#include <QString>

// How a check ended, as a heartbeat tells it.
struct CheckReport {
    bool up = false;
    // From the request's start to its end.
    qint64 milliseconds = 0;
    // "200 OK", or the failure's description.
    QString message;
};

namespace HeartbeatText
{

// The group every endpoint of ours has in Gatus.
inline constexpr const char* kGatusGroup = "tavisent";

// Gatus's key of an endpoint: group and name, lower case, blanks and / _ , . # + & made "-",
// joined by "_".
QString GatusKey(const QString& group, const QString& name);
// The name a site goes by in Gatus: its host.
QString GatusName(const QString& siteAddress);

// Healthchecks' failure signal for a ping URL: "/fail" on its path, before any query
// ("https://hc-ping.com/<uuid>/fail?rid=1").
QString HealthchecksFailUrl(const QString& url);

// The ping for one check; `report.message` is the alert's reason when the check failed:
//  healthchecks  GET <url> when up, GET <base>/fail?<query> when not;
//  kuma          GET <url>?status=up|down&msg=...&ping=<ms> (what the URL's query said of these replaced);
//  gatus         POST <url>/api/v1/endpoints/<key>/external?success=true|false&error=...&duration=<ms>ms,
//                the key the site's in the tavisent group.
OutboundCall Ping(HeartbeatFormat format, const QString& url, const QString& siteAddress,
                  const CheckReport& report);

} // namespace HeartbeatText
