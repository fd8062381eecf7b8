/*
 * Turns argv into a CommandLineRequest and answers those that only print, before any display is
 * needed. ReadCommandLine makes a temporary application object, since the help and error texts
 * take the program's name from it, and passes its arguments to ParseCommandLine. That function
 * registers the options, parses, and settles on failure, help, version or a normal run, in that
 * order. Nothing is printed while parsing: the text and exit status travel in the request until
 * Answer writes them.
 */
#include "platform/core/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

#ifndef TAVISENT_VERSION
#error "TAVISENT_VERSION must be the project's version"
#endif

namespace
{
// The options QGuiApplication reads itself; they pass through to it untouched.
const char* const kQtValueOptions[] = {"platform",   "platformpluginpath", "platformtheme",   "display",
                                       "style",      "stylesheet",         "qwindowgeometry", "qwindowtitle",
                                       "qwindowicon"};
const char* const kQtFlagOptions[] = {"reverse", "nograb", "dograb", "sync"};
} // namespace

QString ProgramVersion()
{
    // The macro has to expand to a quoted string literal, because QStringLiteral builds the text
    // at compile time.
    return QStringLiteral(TAVISENT_VERSION);
}

CommandLineRequest ParseCommandLine(const QStringList& arguments, const QString& description,
                                    bool offerMinimized)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    // Qt's own options are written with one dash (-platform xcb), as every Qt program takes them.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption minimized(
        QStringLiteral("minimized"),
        QStringLiteral("Start in the system tray instead of showing the window."));
    const QCommandLineOption check(
        QStringLiteral("check"),
        QStringLiteral("Check the site once, as a monitoring plugin: one status line, exit 0 OK, 1 WARNING, "
                       "2 CRITICAL, 3 UNKNOWN. No window, no log."));
    const QCommandLineOption headless(
        QStringLiteral("headless"),
        QStringLiteral("Monitor the site with no display, as a service: alerts by mail, network message, "
                       "notification, webhook and heartbeat; what the window would show goes to standard "
                       "error. SIGTERM ends it."));
    const QCommandLineOption settings(QStringLiteral("settings"),
                                      QStringLiteral("Use the settings in <file> instead of the saved ones."),
                                      QStringLiteral("file"));
    // The export reads its own command line before this one is read; it is listed here so that
    // --help names every mode.
    const QCommandLineOption exportTo(
        QStringLiteral("export"),
        QStringLiteral("Write the site's files for the blackbox exporter, Prometheus, monit, Gatus, Icinga 2 "
                       "and Nagios into <folder> (see Tavisent --export --help)."),
        QStringLiteral("folder"));
    // Where these are not offered they stay unknown to the parser, so `--check` then ends in Fail
    // with status 2.
    if (offerMinimized)
        parser.addOptions({minimized, check, headless, settings, exportTo});
    // Declared as taking a value, so that in `-platform xcb` the `xcb` is consumed with its option
    // and not left over as a positional argument.
    for (const char* name : kQtValueOptions) {
        QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    for (const char* name : kQtFlagOptions) {
        QCommandLineOption o(QString::fromLatin1(name));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }

    CommandLineRequest request;
    // parse() reports a failure to us, whereas process() would print and exit by itself. As this
    // comes first, an unknown option wins even when `--help` is also given.
    if (!parser.parse(arguments)) {
        request.action = CommandLineRequest::Action::Fail;
        request.exitCode = 2;
        // The error quotes the option as typed; a line break or a terminal control in it must not
        // break the one line or reach the terminal.
        QString error = parser.errorText();
        for (QChar& c : error)
            if (c.category() == QChar::Other_Control)
                c = u'?';
        // Both texts go in through one arg() call, so a `%1` typed by the user and quoted in the
        // error is not substituted again.
        request.text =
            QStringLiteral("%1: %2 Try '%1 --help'.\n").arg(QCoreApplication::applicationName(), error);
        return request;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        request.action = CommandLineRequest::Action::Print;
        request.text = parser.helpText();
        return request;
    }
    if (parser.isSet(version)) {
        request.action = CommandLineRequest::Action::Print;
        request.text = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(), ProgramVersion());
        return request;
    }
    // Testing offerMinimized first also keeps the parser from being asked about an option it was
    // never given, which it would warn about.
    request.minimized = offerMinimized && parser.isSet(minimized);
    request.check = offerMinimized && parser.isSet(check);
    request.headless = offerMinimized && parser.isSet(headless);
    // Empty when the option is absent; if it is repeated, the last value counts.
    if (offerMinimized)
        request.settingsFile = parser.value(settings);
    return request;
}

int Answer(const CommandLineRequest& request)
{
    // A Run request has an empty text, so passing one prints nothing and gives 0.
    std::FILE* to = request.action == CommandLineRequest::Action::Fail ? stderr : stdout;
    // fputs adds no line end, so each text must bring its own.
    std::fputs(request.text.toLocal8Bit().constData(), to);
    std::fflush(to);
    return request.exitCode;
}

CommandLineRequest ReadCommandLine(int argc, char* argv[], const QString& programName,
                                   const QString& description, bool offerMinimized)
{
    // Qt keeps a reference to the count for the life of the application object.
    int count = argc;
    // Destroyed on return, which leaves room for the real application object, as only one may
    // exist at a time. The request holds its own copies and outlives it.
    QCoreApplication app(count, argv);
    app.setApplicationName(programName);
    app.setApplicationVersion(ProgramVersion());
    return ParseCommandLine(app.arguments(), description, offerMinimized);
}
