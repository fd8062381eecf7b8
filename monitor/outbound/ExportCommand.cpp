/*
 * Runs the export from the command line, without a window. RunExportCommand parses the arguments
 * and has ExportSiteFromSettingsFile examine the settings file and read it into the option
 * structures; ExportSiteOf then flattens these into the one ExportSite that WriteExportFiles
 * takes. The exit status is 2 for a command line that cannot be used, 1 when the export was not
 * written, and 0 otherwise, help and version included.
 */
#include "monitor/outbound/ExportCommand.h"

#include "monitor/rules/AlertText.h"
#include "monitor/rules/ListText.h"
#include "monitor/settings/AlertOptions.h"
#include "monitor/settings/MonitorSettings.h"
#include "platform/core/AppPaths.h"
#include "platform/core/CommandLine.h"
#include "platform/core/PlainFile.h"
#include "platform/core/SettingsStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>
#include <cstring>

namespace
{

void printLine(FILE* to, const QString& text)
{
    std::fputs((text + '\n').toLocal8Bit().constData(), to);
}

} // namespace

ExportSite ExportSiteOf(const MonitorSettings& settings, const AlertOptions& options,
                        const PageCheckRules& page, const OutboundOptions& outbound,
                        const QString& settingsFile)
{
    ExportSite site;
    site.url = AlertText::TrimBlanks(settings.WebSite);
    // The check interval is at least 1 minute, so a stored value that reads as 0 becomes 1; the
    // failure time below may be 0.
    site.checkMinutes = int(std::max<int64_t>(1, AlertText::MinutesValue(settings.CheckMinutes)));
    site.failMinutes = int(std::max<int64_t>(0, AlertText::MinutesValue(settings.FailMinutes)));
    site.downOnHttpError = options.DownOnHttpError;
    site.downOnTimeout = options.DownOnTimeout;
    site.downOnNameNotFound = options.DownOnNameNotFound;
    site.failuresBeforeAlert = options.FailuresBeforeAlert;
    site.mustContain = page.MustContain;
    site.mustNotContain = page.MustNotContain;
    site.contentRegex = page.ContentRegex;
    site.contentIgnoreCase = page.ContentIgnoreCase;
    site.certWarnDays = page.CertWarnDays;
    site.slowSeconds = page.SlowSeconds;
    site.slowTimes = page.SlowTimes;
    // With mail switched off the list stays empty, even if addresses are stored.
    if (SwitchedOn(settings.SendEmail))
        site.emailAddresses = ListText::Split(settings.EmailList);
    site.gatusHeartbeat = !outbound.HeartbeatUrl.isEmpty() && outbound.Heartbeat == HeartbeatFormat::Gatus;
    site.caFile = qEnvironmentVariable("SSL_CERT_FILE");
    // A relative path is resolved against the current directory now, because programs that use the
    // exported files may run in another one. The settings file below is made absolute for the same
    // reason.
    if (!site.caFile.isEmpty())
        site.caFile = QFileInfo(site.caFile).absoluteFilePath();
    site.caFolder = !qEnvironmentVariable("SSL_CERT_DIR").isEmpty();
    // Needs a QCoreApplication to exist, which RunExportCommand creates before it gets here.
    site.program = QCoreApplication::applicationFilePath();
    site.settingsFile = QFileInfo(settingsFile).absoluteFilePath();
    return site;
}

QString DefaultSettingsFile()
{
    return Settings().FileFor(ExeName());
}

Result<ExportSite> ExportSiteFromSettingsFile(const QString& file, bool mustExist)
{
    // Examined before QSettings opens it, which would wait on a FIFO or read a link to /dev/zero.
    const Result<std::optional<QByteArray>> contents = PlainFile::Read(file);
    // Read has three outcomes: a failure, an empty optional when there is no file, or the file's
    // bytes. A missing file is an error only with mustExist; otherwise the QSettings below holds
    // no keys and the defaults apply.
    if (!contents)
        return Failure{QStringLiteral("the settings file %1 %2").arg(file, contents.why())};
    if (!contents.value() && mustExist)
        return Failure{QStringLiteral("the settings file %1 is not there").arg(file)};
    if (contents.value() && contents.value()->contains('\0'))
        return Failure{QStringLiteral("the settings file %1 is not a text file").arg(file)};
    QSettings ini(file, QSettings::IniFormat);
    if (contents.value() && ini.status() != QSettings::NoError)
        return Failure{QStringLiteral("the settings file %1 is not in the settings format").arg(file)};
    const auto stored = [&ini](const QString& group, const QString& key) -> std::optional<QString> {
        const QVariant v = ini.value(group + '/' + key);
        // An absent key must stay distinct from an empty text: the option readers take their
        // default for the first and treat the second as a stored value.
        if (!v.isValid())
            return std::nullopt;
        // A text with commas must come back as the text, not as a list.
        if (v.typeId() == QMetaType::QStringList)
            return v.toStringList().join(',');
        return v.toString();
    };
    // The option readers ask by key alone, so the group is fixed here; the monitor settings name
    // their own group.
    const auto option = [&stored](const QString& key) { return stored(QStringLiteral("Options"), key); };
    return ExportSiteOf(MonitorSettingsFromTexts(stored, MonitorSettings{}), AlertOptionsFromTexts(option),
                        PageCheckOptionsFromTexts(option), OutboundOptionsFromTexts(option), file);
}

bool WantsExport(int argc, char* argv[])
{
    // Works on the raw arguments, as no application object exists yet. The 9 is the length of
    // "--export=", so "--export=dir" matches and "--exporter=host" does not.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--export") == 0 || std::strncmp(argv[i], "--export=", 9) == 0)
            return true;
    return false;
}

int RunExportCommand(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavisent"));
    app.setApplicationVersion(ProgramVersion());
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the watched site's files for the blackbox exporter, Prometheus, monit, Gatus, Icinga 2 and "
        "Nagios, as the Export button of Alert Options does."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption exportTo(
        QStringLiteral("export"), QStringLiteral("Write the files into <folder>."), QStringLiteral("folder"));
    const QCommandLineOption settings(
        QStringLiteral("settings"),
        QStringLiteral("Read the settings from <file> instead of the saved ones."), QStringLiteral("file"));
    const QCommandLineOption exporter(
        QStringLiteral("exporter"),
        QStringLiteral("Where Prometheus reaches the blackbox exporter (default "
                       "127.0.0.1:9115)."),
        QStringLiteral("host:port"));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Replace files already there."));
    parser.addOptions({exportTo, settings, exporter, force});
    // parse() reports a bad command line to the caller, where process() would end the program
    // itself, so the message and the exit status are chosen here.
    if (!parser.parse(app.arguments())) {
        printLine(stderr, QStringLiteral("Tavisent: %1").arg(parser.errorText()));
        return 2;
    }
    // Help and version come before the checks on the other arguments, so "--help" without a folder
    // still prints the help and returns 0.
    if (parser.isSet(QStringLiteral("help"))) {
        printLine(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        printLine(stdout, QStringLiteral("Tavisent %1").arg(ProgramVersion()));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        printLine(stderr, QStringLiteral("Tavisent: --export takes no other arguments: %1")
                              .arg(parser.positionalArguments().join(' ')));
        return 2;
    }
    const QString folder = parser.value(exportTo);
    // The parser accepts "--export=" as an option with an empty value, so that case has to be
    // caught here.
    if (folder.isEmpty()) {
        printLine(stderr, QStringLiteral("Tavisent: --export needs the folder to write into"));
        return 2;
    }
    // A file named with --settings must exist, while the default one may be missing, as it is when
    // nothing has been saved yet.
    const bool given = parser.isSet(settings);
    Result<ExportSite> site =
        ExportSiteFromSettingsFile(given ? parser.value(settings) : DefaultSettingsFile(), given);
    if (site && parser.isSet(exporter))
        site->exporterAddress = parser.value(exporter);
    // A failure to read the settings is carried on as the result of the write, so that the one
    // error branch below reports both.
    const Result<QStringList> written = site ? WriteExportFiles(folder, site.value(), parser.isSet(force))
                                             : Result<QStringList>(site.failure());
    if (!written) {
        QString why = written.why();
        if (!parser.isSet(force) && !ExistingExportFiles(folder).isEmpty())
            why += QStringLiteral(" (--force replaces them)");
        printLine(stderr, QStringLiteral("Tavisent: the export was not written: %1").arg(why));
        return 1;
    }
    // Standard output gets just the paths, one to a line, so that a script can read them.
    for (const QString& path : written.value())
        printLine(stdout, path);
    return 0;
}
