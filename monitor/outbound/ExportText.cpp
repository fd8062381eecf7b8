/*
 * Turns one ExportSite into configuration texts for the blackbox exporter, Prometheus, monit and
 * Gatus, and saves them as four files. Each builder first collects in `more` what its tool cannot
 * take over, puts that at the top as comments, and then appends the settings, quoted as the format
 * needs. The blackbox and monit texts get their content rules through Pattern. The Prometheus text
 * names the module that the blackbox text defines, so those two files belong together.
 */
#include "monitor/outbound/ExportText.h"

#include "monitor/outbound/HeartbeatText.h"
#include "platform/core/WholeFile.h"

#include <QDir>
#include <QUrl>

namespace
{

// In a single-quoted YAML string a backslash is an ordinary character and only the quote itself is
// doubled, so regular expressions pass through unchanged: it's becomes 'it''s'.
QString singleQuoted(const QString& text)
{
    QString t = text;
    t.replace('\'', QStringLiteral("''"));
    return '\'' + t + '\'';
}

// monit's strings have no escapes: a backslash stands for itself, and a string ends at its first
// quote of the kind it began with. A text with both kinds of quote has its double quotes matched by
// "." (any character), which is what a regular expression can still say there.
QString monitString(const QString& text)
{
    if (!text.contains('"'))
        return '"' + text + '"';
    if (!text.contains('\''))
        return '\'' + text + '\'';
    // For example, say "it's" becomes "say .it's.", which still matches the original text but also
    // others of the same shape.
    QString t = text;
    t.replace('"', '.');
    return '"' + t + '"';
}

// A line must not hold a line break itself: what follows the break would have no "# " and would be
// read as configuration.
QString commentLines(const QStringList& lines)
{
    QString out;
    for (const QString& line : lines)
        out += QStringLiteral("# ") + line + '\n';
    return out;
}

// What no other tool does as Tavisent does, and whatever the site's rules leave out of this one.
QStringList notCarried(const QStringList& more)
{
    QStringList lines = {
        QStringLiteral("Written by Tavisent's Export. Not carried over:"),
        QStringLiteral("- the browser probe (the page-load times measured in a real browser);"),
        QStringLiteral("- the network message to other computers;"),
        QStringLiteral("- the tone, the red window and the tray's blinking on this desktop;"),
    };
    // The tool's own notes go between the fixed ones, because the line after them closes the list.
    lines += more;
    lines += QStringLiteral("- alert delivery: set up this tool's own alerting for the same recipients.");
    return lines;
}

// Both ends are included: codes(100, 102) gives [100, 101, 102]. The list is broken after every 20
// numbers, which YAML allows inside brackets as long as the next line stays indented.
QString codes(int from, int to)
{
    QString out = QStringLiteral("[");
    for (int c = from; c <= to; ++c) {
        if (c > from)
            out += (c - from) % 20 == 0 ? QStringLiteral(",\n          ") : QStringLiteral(", ");
        out += QString::number(c);
    }
    return out + ']';
}

// Six significant digits without trailing zeros and with a point in every locale: 2.5 gives "2.5"
// and 3.0 gives "3".
QString seconds(double s)
{
    return QString::number(s, 'g', 6);
}

} // namespace

namespace ExportText
{

QString Pattern(const QString& text, bool isRegex, bool ignoreCase, bool flag)
{
    QString pattern;
    if (isRegex) {
        pattern = text;
    } else {
        // The backslash is in this list too, so one in the text is matched as itself. The loop
        // reads the original and appends to a new string, so the added backslashes are not escaped
        // again: "a.b (1)" becomes "a\.b \(1\)".
        static const QString special = QStringLiteral("\\.+*?()|[]{}^$");
        for (QChar c : text) {
            if (special.contains(c))
                pattern += '\\';
            pattern += c;
        }
    }
    // A caller whose tool does not know "(?i)" passes `flag` as false and has to tell the user
    // that case still counts, as MonitConfig does.
    return ignoreCase && flag ? QStringLiteral("(?i)") + pattern : pattern;
}

QString BlackboxConfig(const ExportSite& site)
{
    QStringList more;
    if (site.contentRegex)
        more << QStringLiteral(
            "- a regular expression stands as typed: Go's RE2 reads no look-around or back-references;");
    // The rule compares seconds, so 14 days become 14 * 86400 = 1209600. The product is made in 64
    // bits because an int would overflow from 24856 days on.
    if (site.certWarnDays > 0)
        more << QStringLiteral("- the certificate warning %1 days ahead is an alerting rule, not a probe:")
                    .arg(site.certWarnDays)
             << QStringLiteral("    probe_ssl_earliest_cert_expiry - time() < %1")
                    .arg(qint64(site.certWarnDays) * 86400);
    if (site.slowSeconds > 0)
        more << QStringLiteral("- the slow-answer warning is an alerting rule: probe_duration_seconds > %1")
                    .arg(seconds(site.slowSeconds));
    QString out = commentLines(notCarried(more));
    // The text ends inside the `http:` block; the lines appended below start with six spaces to
    // stay in it.
    out +=
        QStringLiteral("modules:\n  %1:\n    prober: http\n    timeout: %2s\n    http:\n      method: GET\n"
                       "      follow_redirects: false\n      preferred_ip_protocol: ip4\n")
            .arg(QLatin1String(kBlackboxModule))
            .arg(site.timeoutSeconds);
    // Any answer is up to Tavisent unless an HTTP error counts as down; redirects are answers.
    out += QStringLiteral("      valid_status_codes: %1\n")
               .arg(site.downOnHttpError ? codes(100, 399) : codes(100, 599));
    if (!site.mustContain.isEmpty())
        out += QStringLiteral("      fail_if_body_not_matches_regexp:\n        - %1\n")
                   .arg(singleQuoted(
                       Pattern(site.mustContain, site.contentRegex, site.contentIgnoreCase, true)));
    // An empty text has to be left out: as a pattern it would match every page, and each probe
    // would fail.
    if (!site.mustNotContain.isEmpty())
        out += QStringLiteral("      fail_if_body_matches_regexp:\n        - %1\n")
                   .arg(singleQuoted(
                       Pattern(site.mustNotContain, site.contentRegex, site.contentIgnoreCase, true)));
    return out;
}

// The scrape timeout is the smaller of the site's timeout and the interval: 90 seconds with a
// check every minute gives 60s.
QString PrometheusConfig(const ExportSite& site, const QString& exporterAddress)
{
    QStringList more = {
        QStringLiteral("- the probe module is in the blackbox exporter's file written beside this one.")};
    QString out = commentLines(notCarried(more));
    // A scrape may not take longer than its interval.
    const int timeout = std::min(site.timeoutSeconds, site.checkMinutes * 60);
    // Prometheus applies the relabel steps in order: the site's address is first copied to the
    // `target` parameter and to `instance`, and only then is __address__ replaced by the
    // exporter's. With the last step first, the exporter would be told to probe itself. The six
    // texts go into one arg() call, so percent signs in the encoded address are not taken for
    // place markers.
    out +=
        QStringLiteral("scrape_configs:\n  - job_name: %1\n    metrics_path: /probe\n    params:\n"
                       "      module: [%2]\n    scrape_interval: %3m\n    scrape_timeout: %4s\n"
                       "    static_configs:\n      - targets:\n          - %5\n"
                       "    relabel_configs:\n      - source_labels: [__address__]\n"
                       "        target_label: __param_target\n      - source_labels: [__param_target]\n"
                       "        target_label: instance\n      - target_label: __address__\n"
                       "        replacement: %6\n")
            .arg(singleQuoted(QStringLiteral("tavisent_") + HeartbeatText::GatusName(site.url)),
                 QLatin1String(kBlackboxModule), QString::number(site.checkMinutes), QString::number(timeout),
                 singleQuoted(SiteUrl(site.url).toString(QUrl::FullyEncoded)), singleQuoted(exporterAddress));
    return out;
}

// Writes one `if failed ... then alert` test for the connection and status, and a further one for
// each content rule, so that each raises its own alert. The tests share the same beginning and
// end; the certificate line stands in the first one only.
QString MonitConfig(const ExportSite& site)
{
    const QUrl url = SiteUrl(site.url);
    const bool secure = url.scheme().toLower() == QStringLiteral("https");
    QStringList more;
    // The note is left out when there is no content rule for it to apply to.
    if (site.contentIgnoreCase && (!site.mustContain.isEmpty() || !site.mustNotContain.isEmpty()))
        more << QStringLiteral(
            "- ignoring case in the content rule: monit's content match is case sensitive;");
    if (site.slowSeconds > 0)
        more << QStringLiteral(
                    "- the slow-answer warning (%1 s): monit has no response-time rule for a host;")
                    .arg(seconds(site.slowSeconds));
    QString out = commentLines(notCarried(more));
    QString request =
        url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::FullyEncoded);
    if (request.isEmpty())
        request = QStringLiteral("/");
    const QString name = HeartbeatText::GatusKey(QStringLiteral("tavisent"), url.host());
    // A port given in the address wins; 443 or 80 is used only when there is none.
    const QString test =
        QStringLiteral("    if failed\n        port %1\n        protocol %2\n        request %3\n")
            .arg(url.port(secure ? 443 : 80))
            .arg(secure ? QStringLiteral("https") : QStringLiteral("http"), monitString(request));
    // monit fails an HTTP test at 400 and above unless told otherwise; to Tavisent any answer is up
    // unless an HTTP error counts as down.
    const QString status = site.downOnHttpError ? QStringLiteral("        status < 400\n")
                                                : QStringLiteral("        status < 600\n");
    const QString end =
        QStringLiteral("        timeout %1 seconds\n    then alert\n").arg(site.timeoutSeconds);
    // One cycle is the 60 seconds set here, which is why the minutes between checks can stand as
    // the number of cycles: 5 minutes is "every 5 cycles". A change to the one needs a change to
    // the other.
    out += QStringLiteral("set daemon 60\n\ncheck host %1 with address %2\n    every %3 cycles\n")
               .arg(name, url.host(), QString::number(site.checkMinutes));
    QString certificate;
    if (secure && site.certWarnDays > 0)
        certificate = QStringLiteral("        certificate valid > %1 days\n").arg(site.certWarnDays);
    // The parts are joined with + and not run through arg() again, because the request in `test`
    // may hold percent codes such as %20 that would be taken for place markers.
    out += test + status + certificate + end;
    if (!site.mustContain.isEmpty())
        out += test + status +
               QStringLiteral("        content = %1\n")
                   .arg(monitString(Pattern(site.mustContain, site.contentRegex, false, false))) +
               end;
    if (!site.mustNotContain.isEmpty())
        out += test + status +
               QStringLiteral("        content != %1\n")
                   .arg(monitString(Pattern(site.mustNotContain, site.contentRegex, false, false))) +
               end;
    // Blank entries are skipped, as an `alert` line needs an address after it.
    for (const QString& address : site.emailAddresses)
        if (!address.trimmed().isEmpty())
            out += QStringLiteral("    alert %1\n").arg(address.trimmed());
    return out;
}

QString GatusConfig(const ExportSite& site)
{
    QStringList more;
    if (!site.mustContain.isEmpty() || !site.mustNotContain.isEmpty())
        more << QStringLiteral(
                    "- content rules as regular expressions or ignoring case: Gatus matches its pat()")
             << QStringLiteral("  patterns (with * for any text) as written;");
    if (site.gatusHeartbeat)
        more << QStringLiteral(
            "- the heartbeat's bearer token: give it in TAVISENT_HEARTBEAT_TOKEN where Gatus runs;");
    QString out = commentLines(notCarried(more));
    const QString name = HeartbeatText::GatusName(site.url);
    // This alone makes any HTTP answer count as up; the status condition is added only when an
    // HTTP error counts as down.
    QStringList conditions = {QStringLiteral("[CONNECTED] == true")};
    if (site.downOnHttpError)
        conditions << QStringLiteral("[STATUS] < 400");
    // The stars let the text stand anywhere in the page: "ready" gives [BODY] == pat(*ready*).
    // Pattern is not used here, since its backslashes mean something only to a regular expression.
    if (!site.mustContain.isEmpty())
        conditions << QStringLiteral("[BODY] == pat(*%1*)").arg(site.mustContain);
    if (!site.mustNotContain.isEmpty())
        conditions << QStringLiteral("[BODY] != pat(*%1*)").arg(site.mustNotContain);
    // Gatus gets the time in hours, so 14 days become 336h. An http address has no certificate to
    // measure, so the condition is for https only.
    if (site.certWarnDays > 0 && SiteUrl(site.url).scheme().toLower() == QStringLiteral("https"))
        conditions << QStringLiteral("[CERTIFICATE_EXPIRATION] > %1h").arg(qint64(site.certWarnDays) * 24);
    // Milliseconds, with a fraction of one cut off: 2.5 seconds gives 2500.
    if (site.slowSeconds > 0)
        conditions << QStringLiteral("[RESPONSE_TIME] < %1").arg(qint64(site.slowSeconds * 1000));
    out += QStringLiteral("endpoints:\n  - name: %1\n    group: sites\n    url: %2\n    interval: %3m\n"
                          "    client:\n      timeout: %4s\n    conditions:\n")
               .arg(singleQuoted(name), singleQuoted(SiteUrl(site.url).toString(QUrl::FullyEncoded)),
                    QString::number(site.checkMinutes), QString::number(site.timeoutSeconds));
    // The quotes are needed because a condition begins with "[", which YAML would otherwise read
    // as the start of a list.
    for (const QString& c : conditions)
        out += QStringLiteral("      - %1\n").arg(singleQuoted(c));
    // The placeholder is written literally for Gatus to fill from its environment, so the token
    // itself does not end up in the exported file.
    if (site.gatusHeartbeat)
        out += QStringLiteral("external-endpoints:\n  - name: %1\n    group: %2\n    token: "
                              "'${TAVISENT_HEARTBEAT_TOKEN}'\n")
                   .arg(singleQuoted(name), QLatin1String(HeartbeatText::kGatusGroup));
    return out;
}

} // namespace ExportText

Result<QStringList> WriteExportFiles(const QString& folder, const ExportSite& site)
{
    // The four texts are complete before the first file is written.
    const QList<QPair<QString, QString>> files = {
        {QStringLiteral("tavisent-blackbox.yml"), ExportText::BlackboxConfig(site)},
        {QStringLiteral("tavisent-prometheus.yml"), ExportText::PrometheusConfig(site)},
        {QStringLiteral("tavisent-monit.conf"), ExportText::MonitConfig(site)},
        {QStringLiteral("tavisent-gatus.yaml"), ExportText::GatusConfig(site)},
    };
    QStringList written;
    for (const auto& [name, text] : files) {
        const QString path = QDir(folder).filePath(name);
        // The first file that cannot be saved ends the export with its path in the message; files
        // saved before it stay in the folder, and their paths are not returned.
        if (const Result<void> saved = SaveWholeFile(path, text.toUtf8(), true); !saved)
            return Failure{QStringLiteral("%1: %2").arg(path, saved.why())};
        written.append(path);
    }
    return written;
}
