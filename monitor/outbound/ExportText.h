#pragma once

#include "platform/core/Result.h"

#include <QString>
#include <QStringList>

// The watched site and its rules as the next tool needs them.
struct ExportSite {
    QString url;
    int checkMinutes = 5;
    // Seconds a check waits for the answer's headers.
    int timeoutSeconds = 60;
    // An HTTP status of 400 or above counts as down (otherwise any answer is up).
    bool downOnHttpError = false;
    QString mustContain;
    QString mustNotContain;
    bool contentRegex = false;
    bool contentIgnoreCase = false;
    int certWarnDays = 0;
    double slowSeconds = 0;
    // E-mail addresses the alerts go to; the next tool's own alerting is set up there.
    QStringList emailAddresses;
    // Tavisent's heartbeat goes to Gatus: the Gatus file declares the external endpoint for it.
    bool gatusHeartbeat = false;
};

// Each text is a whole file that its tool reads as it stands; what it cannot carry over is said in
// comments at its top.
namespace ExportText
{

inline constexpr const char* kBlackboxModule = "tavisent_http";

// A blackbox exporter configuration with one module for the site.
QString BlackboxConfig(const ExportSite& site);
// A Prometheus configuration with the scrape job that probes the site through that module.
QString PrometheusConfig(const ExportSite& site,
                         const QString& exporterAddress = QStringLiteral("127.0.0.1:9115"));
// A monit control file with one "check host" stanza.
QString MonitConfig(const ExportSite& site);
// A Gatus configuration with one endpoint.
QString GatusConfig(const ExportSite& site);

// A text as a regular expression: as typed when it is one, else with its special characters escaped
// (RE2, POSIX and Go all read the result alike), "(?i)" in front when case is ignored and `flag` is true.
QString Pattern(const QString& text, bool isRegex, bool ignoreCase, bool flag);

} // namespace ExportText

// Writes the four files into `folder` (tavisent-blackbox.yml, tavisent-prometheus.yml,
// tavisent-monit.conf readable by the user alone as monit wants its control file, tavisent-gatus.yaml)
// and returns their paths; fails when one could not be written.
Result<QStringList> WriteExportFiles(const QString& folder, const ExportSite& site);
