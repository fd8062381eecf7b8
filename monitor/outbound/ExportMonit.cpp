/*
 * Translates a site's checks into the text of a monit control file. The address and the content
 * rules are first brought into forms monit can take; a rule without such a form is left out of the
 * tests and listed in the comments at the top, which is why this work comes before the header is
 * written. The body then repeats one block of port, protocol, request and status for the plain
 * check, for each content rule and for the limit on slow answers.
 */
#include "monitor/outbound/ExportText.h"

#include "monitor/outbound/ExportNotes.h"
#include "monitor/outbound/ExportQuoting.h"
#include "monitor/outbound/OutboundRequest.h"

#include <QDir>
#include <QUrl>

using ExportNotes::Comments;
using ExportNotes::NotCarried;

namespace
{

// monit percent-encodes the request itself (the blank, quotes, "%", "#", "<>[]{}|^`" and every byte
// beyond ASCII), so it is given the address with those undone; "%41" typed stays the "A" it stands
// for. An escape of a character that monit sends as it is ("%2F", "%3F", "%26", ...) cannot be
// given: nothing when the path holds one, or a control character, or a backslash.
std::optional<QString> monitRequest(const QUrl& url)
{
    QString encoded =
        url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::FullyEncoded);
    if (encoded.isEmpty())
        encoded = QStringLiteral("/");
    static const QByteArray monitEncodes = " \"%#<>[]{}|^`";
    QByteArray bytes;
    const QByteArray in = encoded.toLatin1();
    for (qsizetype i = 0; i < in.size(); ++i) {
        // A "%" without two characters after it cannot be an escape and is copied.
        if (in[i] != '%' || i + 2 >= in.size()) {
            bytes += in[i];
            continue;
        }
        bool ok = false;
        const int b = in.mid(i + 1, 2).toInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        const char c = char(b);
        const bool unreserved =
            std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
        // "%20" becomes a blank, which monit encodes again, and "%C3%A9" becomes the two bytes of
        // "é". "%2F" gives no request at all, since a bare "/" would mean another path.
        if (b >= 0x80 || unreserved || monitEncodes.contains(c))
            bytes += c;
        else
            return std::nullopt;
        // Together with the loop's own step this passes the three characters of the escape.
        i += 2;
    }
    // fromUtf8 replaces bytes that are not UTF-8, so the round trip differs for "%FF", and such a
    // request is refused instead of being altered.
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes || text.contains('\\'))
        return std::nullopt;
    return text;
}

} // namespace

namespace ExportText
{

QString MonitConfig(const ExportSite& site, const QString& folder)
{
    const QUrl url = SiteUrl(site.url);
    const bool secure = site.Secure();
    QStringList more;
    // There are two ways to end without a request: monitRequest finds no form, or its text cannot
    // be quoted. Either way the tests below ask for "/", and the note tells the reader so.
    const std::optional<QString> request = monitRequest(url);
    const std::optional<QString> requestString = request ? ExportQuoting::Monit(*request) : std::nullopt;
    if (!requestString)
        more << QStringLiteral("- the path and query: monit encodes the request itself and cannot send an")
             << QStringLiteral("  escaped / ? & = + or a backslash as written; the site's root is checked;");
    if (site.ContentActive())
        more << QStringLiteral(
                    "- redirects: monit does not follow them; with a content rule Tavisent judges the")
             << QStringLiteral("  page a redirect leads to, monit the redirect's own page. Give the address")
             << QStringLiteral("  the site redirects to;")
             << QStringLiteral("- compressed pages: monit asks for none and matches a compressed body as it")
             << QStringLiteral("  came; it matches the page's bytes, not its characters, in its first 1 MB;");
    if (secure && site.certWarnDays > 0)
        more << QStringLiteral("- the certificate warning: monit has no warning level, its certificate rule")
             << QStringLiteral("  alerts as a failure would;");
    if (site.slowSeconds > 0)
        more << QStringLiteral("- slow answers: monit alerts at the first slow answer, as a failure, where")
             << QStringLiteral("  Tavisent warns after %1 in a row;").arg(site.slowTimes);
    if (site.failuresBeforeAlert > 1)
        more << QStringLiteral("- the alert comes after %1 failed checks in a row (\"for %1 cycles\").")
                    .arg(site.failuresBeforeAlert);

    // Rules that monit can match, ready to be put into a test. The others go to `more`, so this
    // loop has to end before the header is built.
    QStringList contentRules;
    const std::pair<const QString*, const char*> content[] = {{&site.mustContain, "="},
                                                              {&site.mustNotContain, "!="}};
    for (const auto& [text, op] : content) {
        if (text->isEmpty())
            continue;
        QString why;
        // `why` is filled only when no expression comes back. The note below therefore goes by
        // `ere`: without it the rule has no POSIX form, with it the quoting failed.
        const std::optional<QString> ere =
            ExportQuoting::PosixEre(*text, site.contentRegex, site.contentIgnoreCase, &why);
        const std::optional<QString> quoted = ere ? ExportQuoting::Monit(*ere) : std::nullopt;
        if (quoted)
            contentRules << QStringLiteral("        content %1 %2\n").arg(QLatin1String(op), *quoted);
        else
            more << QStringLiteral("- a content rule: %1; not checked here.")
                        .arg(ere ? QStringLiteral("it holds both kinds of quote or a line break, which a "
                                                  "monit string cannot")
                                 : QStringLiteral("POSIX regular expressions, which monit matches with, "
                                                  "have no form for ") +
                                       why);
    }
    QString out = Comments(NotCarried(site, more));

    // The fallback is for a folder that cannot be quoted, which WriteExportFiles refuses before it
    // comes here.
    const auto inFolder = [&](const char* name) {
        return ExportQuoting::Monit(QDir(folder).filePath(QLatin1String(name)))
            .value_or(QStringLiteral("\"\""));
    };
    // Its own daemon, files and status socket, so `monit -c FILE` and `monit -c FILE status` need
    // nothing else; a check every minute, the site every check interval.
    out += QStringLiteral("set daemon 60\nset logfile %1\nset pidfile %2\nset statefile %3\nset idfile %4\n"
                          "set httpd unixsocket %5 permission 0600\n    allow localhost\n\n")
               .arg(inFolder("tavisent-monit.log"), inFolder("tavisent-monit.pid"),
                    inFolder("tavisent-monit.state"), inFolder("tavisent-monit.id"),
                    inFolder("tavisent-monit.sock"));
    // An address without a port gets its scheme's default, 443 or 80.
    const QString port = QString::number(url.port(secure ? 443 : 80));
    const QString protocol = secure ? QStringLiteral("https") : QStringLiteral("http");
    // The opening that the tests share. It holds no action, so that the status, a further
    // condition and the "then alert" can follow it.
    const QString test =
        QStringLiteral("    if failed\n        port %1\n        protocol %2\n        request %3\n")
            .arg(port, protocol, requestString.value_or(QStringLiteral("\"/\"")));
    // monit fails an HTTP test at 400 and above unless told otherwise; to Tavisent any answer is up
    // unless an HTTP error counts as down.
    const QString status = site.downOnHttpError ? QStringLiteral("        status < 400\n")
                                                : QStringLiteral("        status < 600\n");
    // The alert after the failures before it, in a row.
    const QString times = site.failuresBeforeAlert > 1
                              ? QStringLiteral("for %1 cycles ").arg(site.failuresBeforeAlert)
                              : QString();
    // `times` brings its own trailing blank: 3 failures give "for 3 cycles then alert", and 1
    // gives "then alert".
    const QString end =
        QStringLiteral("        timeout %1 seconds\n    %2then alert\n").arg(site.timeoutSeconds).arg(times);
    // The daemon wakes every 60 seconds, so minutes can be written as cycles: a check interval of
    // 15 becomes "every 15 cycles".
    out += QStringLiteral("check host %1 with address %2\n    every %3 cycles\n")
               .arg(ObjectName(site),
                    ExportQuoting::Monit(url.host(QUrl::FullyEncoded)).value_or(QStringLiteral("\"\"")),
                    QString::number(site.checkMinutes));
    QString certificate;
    // Goes into the first test alone, so an ageing certificate does not also fail the test of each
    // content rule.
    if (secure && site.certWarnDays > 0)
        certificate = QStringLiteral("        certificate valid > %1 days\n").arg(site.certWarnDays);
    out += test + status + certificate + end;
    // Each rule gets a test of its own, so a missing text and a forbidden one are reported apart.
    for (const QString& rule : contentRules)
        out += test + status + rule + end;
    // `end` is not used here, because this alert comes at the first slow answer and not after
    // several in a row. The limit is in whole milliseconds: 2.5 seconds give 2500.
    if (site.slowSeconds > 0)
        out += test + status +
               QStringLiteral("        and responsetime < %1 ms\n    then alert\n")
                   .arg(qint64(site.slowSeconds * 1000));
    // These lines belong to the "check host" block opened above and have to follow it.
    for (const QString& address : site.Recipients())
        out += QStringLiteral("    alert %1\n").arg(address);
    return out;
}

} // namespace ExportText
