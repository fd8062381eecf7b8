/*
 * Turns the settings of one site into the text of configuration files for the blackbox exporter,
 * Prometheus and Gatus, without writing to disk. Each builder first gathers in `more` what its
 * tool cannot express, opens the text with those notes as comments, and then appends YAML piece by
 * piece, so every note must be gathered before that opening line. The texts for the exporter and
 * Prometheus work only together: the probe module, the rules file and the job are named in more
 * than one of them and must agree. Pieces are joined by plain concatenation, so the spaces in each
 * literal decide where it nests.
 */
#include "monitor/outbound/ExportText.h"

#include "monitor/outbound/ExportNotes.h"
#include "monitor/outbound/ExportQuoting.h"
#include "monitor/outbound/HeartbeatText.h"
#include "monitor/outbound/OutboundRequest.h"

#include <QUrl>

using ExportNotes::Comments;
using ExportNotes::Minutes;
using ExportNotes::NotCarried;
using ExportNotes::Seconds;
using ExportQuoting::Yaml;

namespace
{

// Builds a YAML flow list of every status from `from` to `to`, both included, as the exporter
// takes single codes and not ranges. A new line starts after each 20 numbers: 100 to 399 gives 15
// lines, the second beginning with 120.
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

// The fully encoded form leaves no spaces or non-ASCII letters in the address the tools probe. It
// may hold percent sequences such as %5B, which matters wherever it goes through QString::arg.
QString target(const ExportSite& site)
{
    return SiteUrl(site.url).toString(QUrl::FullyEncoded);
}

// The Prometheus job of the site: a name PromQL can match without quoting anything of the user's.
QString jobName(const ExportSite& site)
{
    // "tavisent-example-com" becomes "tavisent_example_com". The scrape job and the selectors of
    // the alerting rules both take the name from here; if they differed, the rules would match no
    // series and never fire.
    QString name = ExportText::ObjectName(site);
    name.replace('-', '_');
    return name;
}

} // namespace

// Gates the certificate rules and conditions: a site without TLS has no certificate whose end
// could be watched.
bool ExportSite::Secure() const
{
    return SiteUrl(url).scheme().toLower() == QStringLiteral("https");
}

// Keeps the order and any duplicates: " ops ", "" and "  " give just "ops".
QStringList ExportSite::Recipients() const
{
    QStringList out;
    for (const QString& address : emailAddresses)
        if (!address.trimmed().isEmpty())
            out << address.trimmed();
    return out;
}

namespace ExportText
{

// With `flag` false a wish to ignore case leaves no trace in the result, so such a caller has to
// express it another way. A text given as an expression is passed on unchecked; whether an engine
// can read it is for the caller to find out.
QString Pattern(const QString& text, bool isRegex, bool ignoreCase, bool flag)
{
    QString pattern;
    if (isRegex) {
        pattern = text;
    } else {
        // The backslash is in the set too, so one typed by the user stays a literal character:
        // "1.5 (new)" becomes "1\.5 \(new\)".
        static const QString special = QStringLiteral("\\.+*?()|[]{}^$");
        for (QChar c : text) {
            if (special.contains(c))
                pattern += '\\';
            pattern += c;
        }
    }
    return ignoreCase && flag ? QStringLiteral("(?i)") + pattern : pattern;
}

QString ObjectName(const ExportSite& site)
{
    QString name = QStringLiteral("tavisent-");
    // Only the host counts, not the port or path: "Shop.example.com" gives
    // "tavisent-shop-example-com". One character replaces one, so neighbouring separators stay as
    // several dashes.
    for (QChar c : SiteUrl(site.url).host().toLower())
        name += (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : QChar('-');
    return name;
}

QString BlackboxConfig(const ExportSite& site)
{
    QStringList more;
    QString rules;
    // The exporter's keys name what fails the probe, so they read the other way round from the
    // settings: a text that must be there fails when it does not match.
    const std::pair<const QString*, const char*> content[] = {
        {&site.mustContain, "fail_if_body_not_matches_regexp"},
        {&site.mustNotContain, "fail_if_body_matches_regexp"},
    };
    for (const auto& [text, key] : content) {
        if (text->isEmpty())
            continue;
        const QString pattern = Pattern(*text, site.contentRegex, site.contentIgnoreCase, true);
        // Only a user's own expression needs the test, since an escaped plain text uses none of
        // these constructs. The exporter compiles its expressions while loading, so one that RE2
        // refuses would cost the whole file and not just this rule.
        if (site.contentRegex && !ExportQuoting::Re2CanRead(pattern)) {
            more << QStringLiteral(
                        "- a content rule: its regular expression uses look-around, back-references,")
                 << QStringLiteral("  atomic groups or possessive quantifiers, which Go's RE2 cannot read;");
            continue;
        }
        // Both values go into one arg call, which fills the markers in a single pass. A "%1"
        // inside the user's pattern therefore stays text.
        rules += QStringLiteral("      %1:\n        - %2\n").arg(QLatin1String(key), Yaml(pattern));
    }
    if (site.ContentActive())
        more << QStringLiteral("- the page is read whole here; Tavisent judges its first 10 MiB;");
    // Tavisent asks for gzip or deflate and reads what comes, coded or not. The exporter's
    // `compression: gzip` fails every answer that comes uncoded, as servers send small pages even to a
    // client that asks for gzip; without it the exporter asks for no coding, which a server honours.
    more << QStringLiteral(
                "- compressed pages: compression is not set, so the exporter asks for no coding and")
         << QStringLiteral(
                "  reads the page as sent; a server that compresses unasked is matched compressed.")
         << QStringLiteral("  \"compression: gzip\" (below) fails every page that comes uncompressed, which")
         << QStringLiteral(
                "  servers send for small pages even when gzip is asked for: set it only for a site")
         << QStringLiteral("  that always compresses;");
    if (site.caFolder && site.caFile.isEmpty())
        more << QStringLiteral(
            "- the certificate folder in SSL_CERT_DIR: name its authority in tls_config.ca_file;");
    // The condition is the one under which PrometheusRules writes the certificate rule, so this
    // note never points to a rule that is not there. Change both together.
    if (site.certWarnDays > 0 && site.Secure())
        more << QStringLiteral("- the certificate warning %1 days ahead is an alerting rule, in %2;")
                    .arg(site.certWarnDays)
                    .arg(QLatin1String(kRulesFile));
    if (site.slowSeconds > 0)
        more << QStringLiteral("- the slow-answer warning is an alerting rule, in %1;")
                    .arg(QLatin1String(kRulesFile));
    QString out = Comments(NotCarried(site, more));
    // With a content rule Tavisent judges the page a browser ends on, after at most 10 redirects, as
    // the exporter does; without one a redirect is an answer.
    out +=
        QStringLiteral("modules:\n  %1:\n    prober: http\n    timeout: %2s\n    http:\n      method: GET\n"
                       "      follow_redirects: %3\n      # compression: gzip\n"
                       "      preferred_ip_protocol: ip4\n")
            .arg(QLatin1String(kBlackboxModule))
            .arg(site.timeoutSeconds)
            .arg(site.ContentActive() ? QStringLiteral("true") : QStringLiteral("false"));
    // Any answer is up to Tavisent unless an HTTP error counts as down.
    out += QStringLiteral("      valid_status_codes: %1\n")
               .arg(site.downOnHttpError ? codes(100, 399) : codes(100, 599));
    if (!site.caFile.isEmpty())
        out += QStringLiteral("      tls_config:\n        ca_file: %1\n").arg(Yaml(site.caFile));
    // The content rules sit at the same depth as tls_config, inside the module's http section, so
    // nothing less indented may come before them.
    return out + rules;
}

QString PrometheusConfig(const ExportSite& site)
{
    const QStringList more = {
        QStringLiteral("- the probe module is in the blackbox exporter's file written beside this one;"),
        QStringLiteral("- the alerting rules are in %1, beside this one.").arg(QLatin1String(kRulesFile))};
    QString out = Comments(NotCarried(site, more));
    // A scrape may not take longer than its interval.
    const int timeout = std::min(site.timeoutSeconds, site.checkMinutes * 60);
    // Prometheus resolves a relative name against the folder of its own configuration, so the two
    // files must stay side by side.
    out += QStringLiteral("rule_files:\n  - %1\n").arg(Yaml(QLatin1String(kRulesFile)));
    // The relabel steps run in order: the site's address is copied to the probe's target
    // parameter, then to the instance label, and only then replaced by the exporter's. Overwriting
    // it earlier would make the exporter probe itself. All values go into one arg call because an
    // encoded address may hold "%5B", whose "%5" a chained call would take for a marker.
    out += QStringLiteral("scrape_configs:\n  - job_name: %1\n    metrics_path: /probe\n    params:\n"
                          "      module: [%2]\n    scrape_interval: %3m\n    scrape_timeout: %4s\n"
                          "    static_configs:\n      - targets:\n          - %5\n"
                          "    relabel_configs:\n      - source_labels: [__address__]\n"
                          "        target_label: __param_target\n      - source_labels: [__param_target]\n"
                          "        target_label: instance\n      - target_label: __address__\n"
                          "        replacement: %6\n")
               .arg(Yaml(jobName(site)), QLatin1String(kBlackboxModule), QString::number(site.checkMinutes),
                    QString::number(timeout), Yaml(target(site)), Yaml(site.exporterAddress));
    return out;
}

QString PrometheusRules(const ExportSite& site)
{
    QStringList more;
    if (site.certWarnDays > 0 && !site.Secure())
        more << QStringLiteral("- the certificate warning: the site is not https.");
    QString out = Comments(NotCarried(site, more));
    const QString job = jobName(site);
    // Writes one alert. The expression and the summary must be quoted: the first holds braces and
    // quotes, and the second may begin with "{{", which YAML would read as a mapping instead of
    // leaving it for Prometheus to fill in.
    const auto rule = [&](const char* name, const QString& expr, qint64 forMinutes, const char* severity,
                          const QString& summary) {
        QString r =
            QStringLiteral("      - alert: %1\n        expr: %2\n").arg(QLatin1String(name), Yaml(expr));
        // Without a "for" line the alert fires at the first evaluation that finds it true. Three
        // failures at checks 5 minutes apart wait (3 - 1) * 5 = 10 minutes, spanning the scrapes
        // at 0, 5 and 10; a single failure gives 0 and no line.
        if (forMinutes > 0)
            r += QStringLiteral("        for: %1\n").arg(Minutes(forMinutes));
        return r + QStringLiteral("        labels:\n          severity: %1\n        annotations:\n"
                                  "          summary: %2\n")
                       .arg(QLatin1String(severity), Yaml(summary));
    };
    out += QStringLiteral("groups:\n  - name: tavisent\n    rules:\n");
    // Down once the failures before the alert have come in a row, one scrape each.
    out += rule("TavisentSiteDown", QStringLiteral("probe_success{job=\"%1\"} == 0").arg(job),
                qint64(site.failuresBeforeAlert - 1) * site.checkMinutes, "critical",
                QStringLiteral("{{ $labels.instance }} is down (%1 failed checks in a row)")
                    .arg(site.failuresBeforeAlert));
    // The metric is a Unix time in seconds, so the days are converted: 14 days are 1209600
    // seconds. Widening to qint64 before multiplying keeps a large number of days from overflowing
    // int.
    if (site.certWarnDays > 0 && site.Secure())
        out += rule("TavisentCertificateEnding",
                    QStringLiteral("probe_ssl_earliest_cert_expiry{job=\"%1\"} - time() < %2")
                        .arg(job)
                        .arg(qint64(site.certWarnDays) * 86400),
                    0, "warning",
                    QStringLiteral("the certificate of {{ $labels.instance }} ends within %1 days")
                        .arg(site.certWarnDays));
    if (site.slowSeconds > 0)
        out += rule(
            "TavisentSlowAnswers",
            QStringLiteral("probe_duration_seconds{job=\"%1\"} > %2").arg(job, Seconds(site.slowSeconds)),
            qint64(site.slowTimes - 1) * site.checkMinutes, "warning",
            QStringLiteral("{{ $labels.instance }} answered slower than %1 s %2 times in a row")
                .arg(Seconds(site.slowSeconds))
                .arg(site.slowTimes));
    return out;
}

QString GatusConfig(const ExportSite& site)
{
    QStringList more;
    // Gatus wants every condition to hold for a healthy site, so each states the good case, the
    // reverse of the alert expressions in PrometheusRules.
    QStringList conditions = {QStringLiteral("[CONNECTED] == true")};
    if (site.downOnHttpError)
        conditions << QStringLiteral("[STATUS] < 400");
    const std::pair<const QString*, const char*> content[] = {{&site.mustContain, "=="},
                                                              {&site.mustNotContain, "!="}};
    static const QString unsafe = QStringLiteral("*=<>|!");
    for (const auto& [text, op] : content) {
        if (text->isEmpty())
            continue;
        // All these tests must pass, or the rule becomes a note. "Welcome" as required text gives
        // [BODY] == pat(*Welcome*), while "a=b" is left out because of its "=".
        const bool carried =
            !site.contentRegex && !site.contentIgnoreCase && !ExportQuoting::HasControl(*text) &&
            std::none_of(text->begin(), text->end(), [](QChar c) { return unsafe.contains(c); });
        if (carried)
            conditions << QStringLiteral("[BODY] %1 pat(*%2*)").arg(QLatin1String(op), *text);
        else
            more << QStringLiteral(
                        "- a content rule: Gatus matches pat() patterns as written, with * for any")
                 << QStringLiteral(
                        "  text and no quoting, case sensitive; a regular expression, ignoring case or")
                 << QStringLiteral("  a text holding * = < > | ! or a line break cannot be one;");
    }
    // Gatus compares the time left as a duration, for which hours are the largest unit: 14 days
    // become 336h.
    if (site.certWarnDays > 0 && site.Secure())
        conditions << QStringLiteral("[CERTIFICATE_EXPIRATION] > %1h").arg(qint64(site.certWarnDays) * 24);
    // The limit is in milliseconds. Multiplying before the cast keeps the fraction: 2.5 s gives
    // 2500, where casting first would give 2000.
    if (site.slowSeconds > 0)
        conditions << QStringLiteral("[RESPONSE_TIME] < %1").arg(qint64(site.slowSeconds * 1000));
    if (site.certWarnDays > 0 || site.slowSeconds > 0)
        more << QStringLiteral(
            "- the certificate and slow-answer warnings are failures here: Gatus has no warning;");
    if (site.gatusHeartbeat)
        more << QStringLiteral("- the heartbeat's token is required: Gatus refuses an external endpoint's")
             << QStringLiteral(
                    "  push without it. Set TAVISENT_HEARTBEAT_TOKEN where Gatus runs and the same")
             << QStringLiteral("  token in Tavisent's Alert Options, \"Gatus token\";");
    QString out = Comments(NotCarried(site, more));
    // The endpoint and the heartbeat's external endpoint share this name. The latter allows
    // checkMinutes + failMinutes + 1 between pushes: checks every 5 minutes with 10 more during an
    // outage give 16.
    const QString name = HeartbeatText::GatusName(site.url);
    // Without a content rule Tavisent takes a redirect as the answer; with one it follows.
    out += QStringLiteral("endpoints:\n  - name: %1\n    group: sites\n    url: %2\n    interval: %3m\n"
                          "    client:\n      timeout: %4s\n      ignore-redirect: %5\n    conditions:\n")
               .arg(Yaml(name), Yaml(target(site)), QString::number(site.checkMinutes),
                    QString::number(site.timeoutSeconds),
                    site.ContentActive() ? QStringLiteral("false") : QStringLiteral("true"));
    // Each condition begins with "[", which unquoted YAML would take for the start of a list.
    for (const QString& c : conditions)
        out += QStringLiteral("      - %1\n").arg(Yaml(c));
    // A heartbeat comes after every check, and during an outage after the longer wait; a little more
    // than that without one is a silent Tavisent.
    if (site.gatusHeartbeat)
        out += QStringLiteral("external-endpoints:\n  - name: %1\n    group: %2\n    token: "
                              "\"${TAVISENT_HEARTBEAT_TOKEN}\"\n    heartbeat:\n      interval: %3\n")
                   .arg(Yaml(name), Yaml(QLatin1String(HeartbeatText::kGatusGroup)),
                        Minutes(site.checkMinutes + site.failMinutes + 1));
    return out;
}

} // namespace ExportText
