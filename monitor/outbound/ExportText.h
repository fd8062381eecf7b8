#pragma once

#include "platform/core/Result.h"

#include <QString>
#include <QStringList>

// The watched site and its rules as the next tool needs them.
struct ExportSite {
    QString url;
    int checkMinutes = 5;
    // Minutes added to the check interval while the site is down: an outage is checked every
    // checkMinutes + failMinutes.
    int failMinutes = 0;
    // Seconds a check waits for the answer's headers.
    int timeoutSeconds = 60;
    // An HTTP status of 400 or above counts as down (otherwise any answer is up).
    bool downOnHttpError = false;
    // A time-out, or a name that is not found, counts as down (otherwise as no answer either way).
    bool downOnTimeout = false;
    bool downOnNameNotFound = false;
    // Failed checks in a row before the alert.
    int failuresBeforeAlert = 1;
    QString mustContain;
    QString mustNotContain;
    bool contentRegex = false;
    bool contentIgnoreCase = false;
    int certWarnDays = 0;
    double slowSeconds = 0;
    int slowTimes = 3;
    // E-mail addresses the alerts go to; the next tool's own alerting is set up there.
    QStringList emailAddresses;
    // Tavisent's heartbeat goes to Gatus: the Gatus file declares the external endpoint for it.
    bool gatusHeartbeat = false;
    // Where Prometheus reaches the blackbox exporter, HOST:PORT.
    QString exporterAddress = QStringLiteral("127.0.0.1:9115");
    // The private certificate authority the checks trust (SSL_CERT_FILE), empty: the system's store.
    QString caFile;
    // Set where the checks trust the certificates of a folder (SSL_CERT_DIR).
    bool caFolder = false;
    // The program and the settings file the engines' check command runs with.
    QString program;
    QString settingsFile;

    bool ContentActive() const { return !mustContain.isEmpty() || !mustNotContain.isEmpty(); }
    bool Secure() const;
    // The e-mail addresses, trimmed, the blank ones left out.
    QStringList Recipients() const;
};

// Each text is a whole file that its tool reads as it stands; what it cannot carry over is said in
// comments at its top. A user's text is quoted for the file's syntax, or, where the syntax cannot hold
// it, left out with a comment saying why. The site is taken as CheckExportSite accepts it.
namespace ExportText
{

inline constexpr const char* kBlackboxModule = "tavisent_http";
inline constexpr const char* kRulesFile = "tavisent-rules.yml";

// A blackbox exporter configuration with one module for the site.
QString BlackboxConfig(const ExportSite& site);
// A Prometheus configuration with the scrape job that probes the site through that module at the
// exporter's address, naming the rules file written beside it.
QString PrometheusConfig(const ExportSite& site);
// Prometheus's alerting rules for that job: down, the certificate's end near, slow answers.
QString PrometheusRules(const ExportSite& site);
// A monit control file that runs alone: its daemon, log, pid, state and id files and its status
// socket in `folder`, and the "check host" of the site.
QString MonitConfig(const ExportSite& site, const QString& folder);
// A Gatus configuration with one endpoint (and the external endpoint of the heartbeat).
QString GatusConfig(const ExportSite& site);
// Icinga 2 objects: the CheckCommand that runs Tavisent's own check, a Host and its Service.
QString IcingaConfig(const ExportSite& site);
// Nagios objects: the command that runs Tavisent's own check, a host, its service and contacts.
QString NagiosConfig(const ExportSite& site);

// A text as a regular expression: as typed when it is one, else with its special characters escaped
// (RE2, POSIX and Go all read the result alike), "(?i)" in front when case is ignored and `flag` is true.
QString Pattern(const QString& text, bool isRegex, bool ignoreCase, bool flag);

// The name the site's objects go by in the tools: "tavisent-" and the host, letters, digits and "-".
QString ObjectName(const ExportSite& site);

} // namespace ExportText

// Why the site cannot be exported (an address that is none, a text no file can carry, an exporter
// address that is not HOST:PORT, ...), or nothing when it can.
Result<void> CheckExportSite(const ExportSite& site);

// The files of an export, by name, in the order they are written.
QList<QPair<QString, QString>> ExportFiles(const ExportSite& site, const QString& folder);

// Writes the files into `folder` (tavisent-blackbox.yml, tavisent-prometheus.yml, tavisent-rules.yml,
// tavisent-monit.conf readable by the user alone as monit wants its control file, tavisent-gatus.yaml,
// tavisent-icinga2.conf, tavisent-nagios.cfg) and returns their paths. Fails, writing nothing, when
// the site cannot be exported, the folder is not the user's own or others may write to it, or a file
// of that name is there and `replace` is not set; a name that holds a link or anything but a regular
// file is never written through. Each file is written whole beside its name and then put in its place.
Result<QStringList> WriteExportFiles(const QString& folder, const ExportSite& site, bool replace = false);

// The names among the export's files that already exist in `folder`.
QStringList ExistingExportFiles(const QString& folder);
