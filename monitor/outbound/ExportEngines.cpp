/*
 * Builds the configuration text for Icinga 2 and for Nagios as strings, without touching the disk.
 * Both writers follow one path: a name from ObjectName, the shared notes as comments, then the
 * command, host, service and recipients written around that name. The engine is told to run the
 * program with --check and --settings, so the text carries paths, a schedule and recipients, but
 * not the page rules. The site is expected to have passed CheckExportSite first.
 */
#include "monitor/outbound/ExportText.h"

#include "monitor/outbound/ExportNotes.h"
#include "monitor/outbound/ExportQuoting.h"
#include "monitor/outbound/OutboundRequest.h"

#include <QUrl>

using ExportNotes::Comments;
using ExportNotes::DesktopOnly;
using ExportNotes::OutageInterval;
using ExportQuoting::Icinga;

namespace
{

// What the engines' files say: the engine runs Tavisent's own check, so every rule holds as in the
// window; only the schedule and the alerting are the engine's.
QStringList engineNotes(const ExportSite& site)
{
    // The last line speaks of "the recipients below", so a writer has to put these notes above its
    // users or contacts. OutageInterval adds nothing when the site has no extra minutes for an
    // outage.
    return QStringList{
               QStringLiteral(
                   "Written by Tavisent's Export. The engine runs Tavisent's own check (one check"),
               QStringLiteral("with the saved settings, a status line and exit 0 OK, 1 WARNING, 2 CRITICAL,"),
               QStringLiteral("3 UNKNOWN), so the page rules, the outage rules, the proxy and SSL_CERT_FILE"),
               QStringLiteral("hold as in Tavisent's window. Not carried over:"),
           } +
           DesktopOnly() +
           QStringList{
               QStringLiteral(
                   "- the check runs as the engine's user: the settings file must be readable by it;"),
               QStringLiteral("- the alert after %1 failed checks in a row is max_check_attempts;")
                   .arg(site.failuresBeforeAlert),
           } +
           OutageInterval(site, QStringLiteral("here check_interval keeps the check interval")) +
           QStringList{
               QStringLiteral("- alert delivery: the engine's own notifications, to the recipients below.")};
}

} // namespace

namespace ExportText
{

// One name ties the objects together: the CheckCommand and the Host carry it, and the Service's
// host_name and check_command point to it. Changing it in one place alone would leave a reference
// to nothing.
QString IcingaConfig(const ExportSite& site)
{
    const QString name = ObjectName(site);
    QString out = Comments(engineNotes(site), QStringLiteral("//"));
    out += QStringLiteral(
        "// The Host is only what the Service hangs on (it is always up, from the Icinga Template\n"
        "// Library's \"dummy\"); where the site's machine is a Host of yours already, drop it\n"
        "// and set host_name to that one.\n\n");
    // The command is an array, so each word reaches the program as it stands, with no shell
    // between. The engine's limit lies 30 seconds above the site's own time-out, which leaves the
    // check room to report a time-out itself: 20 gives "timeout = 50s".
    out += QStringLiteral("object CheckCommand %1 {\n  command = [ %2, \"--check\", \"--settings\", %3 ]\n"
                          "  timeout = %4s\n}\n\n")
               .arg(Icinga(name), Icinga(site.program), Icinga(site.settingsFile),
                    QString::number(site.timeoutSeconds + 30));
    // FullyEncoded gives an international host name in its ASCII form.
    out += QStringLiteral("object Host %1 {\n  check_command = \"dummy\"\n  address = %2\n}\n\n")
               .arg(Icinga(name), Icinga(SiteUrl(site.url).host(QUrl::FullyEncoded)));
    // One arg() fills both places of the same number, so the retry interval equals the check
    // interval: 15 minutes and 3 failures give 15m, 15m and 3 attempts.
    out += QStringLiteral("object Service \"tavisent\" {\n  host_name = %1\n  check_command = %1\n"
                          "  check_interval = %2m\n  retry_interval = %2m\n  max_check_attempts = %3\n}\n")
               .arg(Icinga(name))
               .arg(site.checkMinutes)
               .arg(site.failuresBeforeAlert);
    const QStringList to = site.Recipients();
    // Users are numbered from 1 in the order of Recipients(), and the whole name is built before
    // it is quoted, as the suffix belongs inside the quotes. Without recipients nothing is
    // written.
    for (qsizetype i = 0; i < to.size(); ++i)
        out += QStringLiteral("\nobject User %1 {\n  email = %2\n}\n")
                   .arg(Icinga(QStringLiteral("%1-mail-%2").arg(name).arg(i + 1)), Icinga(to[i]));
    return out;
}

// The contacts have to be written before the host and the service are put together, because both
// list the contacts by name.
QString NagiosConfig(const ExportSite& site)
{
    const QString name = ObjectName(site);
    QString out = Comments(engineNotes(site));
    out +=
        QStringLiteral("# The host is only what the service hangs on; where the site's machine is a host of\n"
                       "# yours already, drop it and set host_name to that one.\n\n");
    // Nagios runs a command line through the shell: each word is quoted for it.
    out += QStringLiteral("define command {\n    command_name    %1\n    command_line    %2 '--check' "
                          "'--settings' %3\n}\n\n")
               .arg(name, ExportQuoting::NagiosWord(site.program).value_or(QString()),
                    ExportQuoting::NagiosWord(site.settingsFile).value_or(QString()));
    // The notice names only what this file gave the objects, never the check's own words, so nothing
    // the site sends reaches the shell.
    out += QStringLiteral(
               "define command {\n    command_name    %1-notify\n    command_line    /usr/bin/printf "
               "'Tavisent: $HOSTNAME$ is $SERVICESTATE$\\n' | /usr/bin/mail -s 'Tavisent: $HOSTNAME$ is "
               "$SERVICESTATE$' $CONTACTEMAIL$\n}\n\n")
               .arg(name);
    // The contacts, the host and the service refer to this period as the name plus "-always", so
    // the suffix must stay the same in all of them.
    out += QStringLiteral("define timeperiod {\n    timeperiod_name %1-always\n    alias           always\n")
               .arg(name);
    // The negative width pads the day on its right, which keeps the hours in one column.
    for (const char* day : {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"})
        out += QStringLiteral("    %1 00:00-24:00\n").arg(QLatin1String(day), -15);
    out += QStringLiteral("}\n\n");
    // Filled by the lambda below as a side effect. The list is complete only after the last
    // contact is written, so `common` must be built after those calls.
    QStringList contacts;
    const QStringList to = site.Recipients();
    const auto contact = [&](const QString& contactName, const QString& email) {
        contacts << contactName;
        QString c =
            QStringLiteral("define contact {\n    contact_name                  %1\n").arg(contactName);
        // Without an address the contact exists only to be named. Both kinds of notification are
        // off, so the notify command is not run for an empty $CONTACTEMAIL$.
        if (email.isEmpty())
            c += QStringLiteral("    host_notifications_enabled    0\n    service_notifications_enabled 0\n");
        else
            c += QStringLiteral("    email                         %1\n").arg(email);
        return c + QStringLiteral("    host_notification_period      %1-always\n"
                                  "    service_notification_period   %1-always\n"
                                  "    host_notification_commands    %1-notify\n"
                                  "    service_notification_commands %1-notify\n}\n\n")
                       .arg(name);
    };
    // A single "-nobody" contact keeps the contacts directive of the host and the service from
    // being empty.
    if (to.isEmpty())
        out += contact(name + QStringLiteral("-nobody"), QString());
    for (qsizetype i = 0; i < to.size(); ++i)
        out += contact(QStringLiteral("%1-mail-%2").arg(name).arg(i + 1), to[i]);
    // The directives that the host and the service share, left without the closing brace that each
    // adds itself. Two recipients give the names ending in "-mail-1" and "-mail-2", joined by a
    // comma.
    const QString common = QStringLiteral("    check_command       %1\n    max_check_attempts  %2\n"
                                          "    check_period        %1-always\n"
                                          "    notification_period %1-always\n    contacts            %3\n")
                               .arg(name)
                               .arg(site.failuresBeforeAlert)
                               .arg(contacts.join(','));
    // The host is checked by the same command; it is only what the service is attached to.
    out += QStringLiteral("define host {\n    host_name           %1\n    address             %2\n")
               .arg(name, SiteUrl(site.url).host(QUrl::FullyEncoded)) +
           common + QStringLiteral("}\n\n");
    // Nagios counts these intervals in units of its interval_length, 60 seconds by default, so the
    // minutes are written as plain numbers.
    out += QStringLiteral("define service {\n    host_name           %1\n    service_description tavisent\n"
                          "    check_interval      %2\n    retry_interval      %2\n")
               .arg(name)
               .arg(site.checkMinutes) +
           common + QStringLiteral("}\n");
    return out;
}

} // namespace ExportText
