#include "tests/monitor/outbound/ExportTools.h"

#include "tests/common/Sandbox.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <unistd.h>

namespace ExportTools
{

bool Installed(const char* program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty() ||
           !QStandardPaths::findExecutable(QString::fromLatin1(program), {QStringLiteral("/usr/sbin")})
                .isEmpty();
}

ToolRun RunTool(const char* program, const QStringList& arguments, int timeoutMs,
                const QString& workingFolder)
{
    ToolRun run;
    QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QString::fromLatin1(program), {QStringLiteral("/usr/sbin")});
    if (path.isEmpty())
        return run;
    run.found = true;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(path, arguments);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        run.output = "did not end in time";
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.output = p.readAll();
    return run;
}

ExportSite Site(const QString& url)
{
    ExportSite s;
    s.url = url;
    s.checkMinutes = 1;
    s.program = QStringLiteral(TAVISENT_BIN_DIR "/Tavisent");
    s.settingsFile = QStringLiteral("/home/someone/.config/Tavisent/Tavisent.ini");
    return s;
}

ToolRun IcingaCheck(const QString& folder, const QString& objects)
{
    for (const char* sub : {"data", "log", "cache", "spool", "run"})
        QDir(folder).mkpath(QLatin1String(sub));
    const QString main = folder + "/icinga2.conf";
    Sandbox::WriteAll(main, "include <itl>\ninclude \"" + objects.toUtf8() + "\"\n");
    // Its own roots, and the user the test runs as (icinga2 would switch to its service user).
    QStringList args = {"daemon", "-C", "-c", main};
    const std::pair<const char*, const char*> roots[] = {{"DataDir", "data"},   {"LogDir", "log"},
                                                         {"CacheDir", "cache"}, {"SpoolDir", "spool"},
                                                         {"InitRunDir", "run"}, {"StateDir", ""}};
    for (const auto& [name, sub] : roots)
        args << "-D" + QLatin1String(name) + "=" + QDir(folder).filePath(QLatin1String(sub));
    QProcess id;
    id.start(QStringLiteral("id"), {"-un"});
    id.waitForFinished(5000);
    const QString user = QString::fromLocal8Bit(id.readAll()).trimmed();
    id.start(QStringLiteral("id"), {"-gn"});
    id.waitForFinished(5000);
    const QString group = QString::fromLocal8Bit(id.readAll()).trimmed();
    args << "-DRunAsUser=" + user << "-DRunAsGroup=" + group;
    return RunTool("icinga2", args, 60000, folder);
}

ToolRun NagiosCheck(const QString& folder, const QString& objects)
{
    QDir(folder).mkpath(QStringLiteral("spool"));
    QProcess id;
    id.start(QStringLiteral("id"), {"-un"});
    id.waitForFinished(5000);
    const QByteArray user = id.readAll().trimmed();
    id.start(QStringLiteral("id"), {"-gn"});
    id.waitForFinished(5000);
    const QByteArray group = id.readAll().trimmed();
    const QByteArray f = folder.toUtf8();
    const QByteArray main =
        "cfg_file=" + objects.toUtf8() + "\nlog_file=" + f + "/nagios.log\ncheck_result_path=" + f +
        "/spool\nlock_file=" + f + "/nagios.lock\ntemp_file=" + f + "/nagios.tmp\nstatus_file=" + f +
        "/status.dat\nstate_retention_file=" + f + "/retention.dat\nobject_cache_file=" + f +
        "/objects.cache\nprecached_object_file=" + f + "/objects.precache\ncommand_file=" + f +
        "/nagios.cmd\nnagios_user=" + user + "\nnagios_group=" + group + "\n";
    Sandbox::WriteAll(folder + "/nagios.cfg", main);
    // -p also writes the objects as Nagios read them, for a test to look at.
    return RunTool("nagios4", {"-pv", folder + "/nagios.cfg"}, 60000, folder);
}

ToolRun YamlAsJson(const QString& file)
{
    return RunTool("python3", {"-c",
                               "import sys, json, yaml\nprint(json.dumps(yaml.safe_load(open(sys.argv[1], "
                               "encoding='utf-8'))))",
                               file});
}

int NagiosChecked(const QByteArray& output, const char* kind)
{
    const QRegularExpression re(QStringLiteral("Checked (\\d+) %1\\.").arg(QLatin1String(kind)));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(output));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

namespace
{
int instantiated(const QByteArray& output, const char* type)
{
    const QRegularExpression re(QStringLiteral("Instantiated (\\d+) %1s?\\.").arg(QLatin1String(type)));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(output));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}
} // namespace

int IcingaInstantiated(const QByteArray& output, const char* type)
{
    // What the library alone makes, asked of icinga2 once.
    static const QByteArray library = [] {
        Sandbox sb;
        Sandbox::WriteAll(sb.Root() + "/none.conf", "");
        return IcingaCheck(sb.Root(), sb.Root() + "/none.conf").output;
    }();
    return instantiated(output, type) - instantiated(library, type);
}

} // namespace ExportTools
