#include "tests/monitor/outbound/ExportTools.h"

#include "tests/common/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <unistd.h>

namespace
{

// The program on PATH or, for the daemons, in /usr/sbin; empty when it is not installed.
QString programPath(const char* program)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
    return path.isEmpty()
               ? QStandardPaths::findExecutable(QString::fromLatin1(program), {QStringLiteral("/usr/sbin")})
               : path;
}

// The user (`id -un`) or the group (`id -gn`) the test runs as, which the engines run their checks as
// instead of their service user.
QByteArray idName(const char* option)
{
    QProcess id;
    id.start(QStringLiteral("id"), {QLatin1String(option)});
    id.waitForFinished(5000);
    return id.readAll().trimmed();
}

int instantiated(const QByteArray& output, const char* type)
{
    const QRegularExpression re(QStringLiteral("Instantiated (\\d+) %1s?\\.").arg(QLatin1String(type)));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(output));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

namespace ExportTools
{

bool Installed(const char* program)
{
    return !programPath(program).isEmpty();
}

ToolRun RunTool(const char* program, const QStringList& arguments, int timeoutMs,
                const QString& workingFolder)
{
    ToolRun run;
    const QString path = programPath(program);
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

QString OwnFolder(const QString& path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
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
    args << "-DRunAsUser=" + QString::fromLocal8Bit(idName("-un"))
         << "-DRunAsGroup=" + QString::fromLocal8Bit(idName("-gn"));
    return RunTool("icinga2", args, 60000, folder);
}

ToolRun NagiosCheck(const QString& folder, const QString& objects)
{
    QDir(folder).mkpath(QStringLiteral("spool"));
    const QByteArray user = idName("-un"), group = idName("-gn");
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
