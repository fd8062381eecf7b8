/*
 * Checks a site for export and puts the tools' files into a folder. WriteExportFiles is the whole
 * path: CheckExportSite refuses values the formats cannot carry, the folder is opened and
 * examined, the names already there are looked at, and only then does writeAt store the texts from
 * ExportFiles one by one. After the opening, work goes through the folder's descriptor instead of
 * its path, so the folder examined is the folder written to. Failures travel up as a Result with a
 * message for the user.
 */
#include "monitor/outbound/ExportText.h"

#include "monitor/outbound/ExportQuoting.h"
#include "monitor/outbound/OutboundRequest.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using ExportQuoting::HasControl;
using ExportQuoting::Visible;

namespace
{

// Reads errno, so it has to be called right after the call that failed, before another one such as
// close() can change the value.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Control characters are ruled out before the last test, because its message shows the path as it
// is, without Visible.
Result<void> plainPath(const QString& what, const QString& path)
{
    if (path.isEmpty())
        return Failure{QStringLiteral("%1 is not known").arg(what)};
    if (HasControl(path))
        return Failure{QStringLiteral("%1 \"%2\" holds a line break or another control character")
                           .arg(what, Visible(path))};
    if (!QDir::isAbsolutePath(path))
        return Failure{QStringLiteral("%1 \"%2\" is not an absolute path").arg(what, path)};
    return {};
}

// The order is shared with the texts in ExportFiles, which pairs the two by index. A new name
// needs its text at the same place there; the checks for existing files pick it up from here.
const char* const kFileNames[] = {
    "tavisent-blackbox.yml", "tavisent-prometheus.yml", "tavisent-rules.yml",  "tavisent-monit.conf",
    "tavisent-gatus.yaml",   "tavisent-icinga2.conf",   "tavisent-nagios.cfg",
};

// The folder, opened, when it is the user's own and no one else may write to it: monit keeps its
// pid file and its socket there, and the engines read the files as commands.
Result<int> openFolder(const QString& folder)
{
    // O_DIRECTORY makes the open fail on anything but a folder. On success the caller owns the
    // descriptor and has to close it.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Failure{QStringLiteral("the folder %1 cannot be opened (%2)").arg(folder, systemError())};
    struct stat st {
    };
    QString why;
    // Looks at the opened folder, not at the path a second time. Mode 0755 passes, while 0775
    // fails on the group's write bit. The reason is put into words before close() below, which
    // could overwrite errno.
    if (::fstat(fd, &st) != 0)
        why = QStringLiteral("cannot be examined (%1)").arg(systemError());
    else if (st.st_uid != ::geteuid())
        why = QStringLiteral("is not yours");
    else if (st.st_mode & (S_IWGRP | S_IWOTH))
        why = QStringLiteral("may be written by others");
    if (why.isEmpty())
        return fd;
    ::close(fd);
    return Failure{QStringLiteral("the folder %1 %2").arg(folder, why)};
}

// Written beside its name under a name of its own, then put in its place: a link at the name is
// replaced, never followed, and a reader never sees half a file.
Result<void> writeAt(int dir, const QString& name, const QByteArray& data, mode_t mode)
{
    const QByteArray final = QFile::encodeName(name);
    QByteArray temporary;
    int fd = -1;
    // A random suffix may hit a name in use. O_EXCL then fails with EEXIST and another is drawn,
    // up to 100 times. Any other error ends the loop, as a new name would not help.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = '.' + final + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // Mode 0600 keeps the unfinished file to its owner; the final mode comes with fchmod
        // below.
        fd = ::openat(dir, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return Failure{QStringLiteral("%1 cannot be written (%2)").arg(name, systemError())};
    qsizetype done = 0;
    bool ok = true;
    // write() may take fewer bytes than asked, so `done` moves on by what was taken, and a call
    // interrupted by a signal is made again. Empty data skips the loop and gives an empty file.
    while (ok && done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    // fchmod sets the mode exactly, where a mode given to openat would be cut by the umask. fsync
    // comes before the rename, so the final name is not given to data that has yet to reach the
    // disk.
    ok = ok && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // Kept now, because close() may change errno.
    const QString why = ok ? QString() : systemError();
    // close() stands first in the expression so that it runs after a failed write too. Its own
    // failure counts, since some file systems report a write error only there.
    ok = ::close(fd) == 0 && ok;
    // Both names lie in the same folder, so the rename is a single atomic step.
    if (ok && ::renameat(dir, temporary.constData(), dir, final.constData()) == 0)
        return {};
    // `why` is empty when close() or renameat() failed. Their errno is then still current and must
    // be read before unlinkat() below.
    const QString reason = why.isEmpty() ? systemError() : why;
    ::unlinkat(dir, temporary.constData(), 0);
    return Failure{QStringLiteral("%1 cannot be written (%2)").arg(name, reason)};
}

} // namespace

// Stops at the first failure, so the user sees one reason at a time. NagiosConfig leans on the
// path checks: it writes an empty word where NagiosWord gives nothing, which happens only for a
// control character, and plainPath refuses those.
Result<void> CheckExportSite(const ExportSite& site)
{
    const QString address = site.url.trimmed();
    if (address.isEmpty())
        return Failure{QStringLiteral("the site's address is empty")};
    if (HasControl(address))
        return Failure{
            QStringLiteral("the site's address \"%1\" holds a line break or another control character")
                .arg(Visible(address))};
    const QUrl url = SiteUrl(address);
    const QString scheme = url.scheme().toLower();
    // The first form takes dotted names with an optional final dot. The second takes IPv6
    // addresses, which QUrl::host() returns without their brackets, such as "::1". An empty host
    // matches neither.
    static const QRegularExpression hostName(
        QStringLiteral("^([A-Za-z0-9_-]+\\.)*[A-Za-z0-9_-]+\\.?$|^[0-9A-Fa-f:.]+$"));
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
        !hostName.match(url.host(QUrl::FullyEncoded)).hasMatch())
        return Failure{
            QStringLiteral("the site's address \"%1\" is not an http or https address").arg(address)};
    const std::pair<const QString*, const char*> texts[] = {
        {&site.mustContain, "the text the page must contain"},
        {&site.mustNotContain, "the text the page must not contain"}};
    for (const auto& [text, what] : texts) {
        if (text->contains(QChar(0)))
            return Failure{QStringLiteral("%1 holds a NUL character, which no tool's file can carry")
                               .arg(QLatin1String(what))};
        // Only a rule marked as a regular expression is compiled, so plain text may hold a lone
        // "(" or "[". An empty rule is skipped.
        if (site.contentRegex && !text->isEmpty() && !QRegularExpression(*text).isValid())
            return Failure{QStringLiteral("%1 is not a regular expression: %2")
                               .arg(QLatin1String(what), QRegularExpression(*text).errorString())};
    }
    static const QRegularExpression mail(
        QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*$"));
    for (const QString& recipient : site.Recipients())
        if (!mail.match(recipient).hasMatch())
            return Failure{
                QStringLiteral("the e-mail address \"%1\" cannot be written to the tools' files: only "
                               "letters, digits and . _ % + - before the @ and a host name after it")
                    .arg(Visible(recipient))};
    static const QRegularExpression hostPort(
        QStringLiteral("^([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\]):([0-9]{1,5})$"));
    const QRegularExpressionMatch exporter = hostPort.match(site.exporterAddress);
    // Five digits reach up to 99999, so the range is tested as a number: "localhost:9115" passes,
    // "localhost:0" and "localhost:70000" do not.
    if (!exporter.hasMatch() || exporter.captured(2).toInt() < 1 || exporter.captured(2).toInt() > 65535)
        return Failure{QStringLiteral("the blackbox exporter's address \"%1\" is not HOST:PORT")
                           .arg(Visible(site.exporterAddress))};
    // An empty caFile is accepted as none set, unlike the two paths after it, where plainPath
    // fails on an empty one.
    if (!site.caFile.isEmpty())
        if (Result<void> ca =
                plainPath(QStringLiteral("the certificate authority's file (SSL_CERT_FILE)"), site.caFile);
            !ca)
            return ca;
    if (Result<void> program = plainPath(QStringLiteral("the program"), site.program); !program)
        return program;
    return plainPath(QStringLiteral("the settings file"), site.settingsFile);
}

QList<QPair<QString, QString>> ExportFiles(const ExportSite& site, const QString& folder)
{
    // The places must match kFileNames: monit is the fourth name and the fourth text. Only monit's
    // text takes the folder, because it names its log, state and socket files there.
    const QString texts[] = {
        ExportText::BlackboxConfig(site),  ExportText::PrometheusConfig(site),
        ExportText::PrometheusRules(site), ExportText::MonitConfig(site, folder),
        ExportText::GatusConfig(site),     ExportText::IcingaConfig(site),
        ExportText::NagiosConfig(site),
    };
    QList<QPair<QString, QString>> files;
    for (size_t i = 0; i < std::size(kFileNames); ++i)
        files.append({QLatin1String(kFileNames[i]), texts[i]});
    return files;
}

QStringList ExistingExportFiles(const QString& folder)
{
    QStringList there;
    for (const char* name : kFileNames) {
        struct stat st {
        };
        // lstat does not follow a link, so a link counts as present even when its target is
        // missing. A failed call, for a missing folder too, counts as absent.
        if (::lstat(QFile::encodeName(QDir(folder).filePath(QLatin1String(name))).constData(), &st) == 0)
            there << QLatin1String(name);
    }
    return there;
}

Result<QStringList> WriteExportFiles(const QString& folder, const ExportSite& site, bool replace)
{
    if (Result<void> ok = CheckExportSite(site); !ok)
        return ok.failure();
    // Made absolute because the path goes into monit's file, where it must hold from whatever
    // folder monit is started.
    const QString absolute = QDir(folder).absolutePath();
    // MonitConfig quotes paths under this folder and has only an empty string to fall back on, so
    // a folder that cannot be quoted is refused here. The fixed file names add no quotes of their
    // own.
    if (HasControl(absolute) || !ExportQuoting::Monit(absolute))
        return Failure{
            QStringLiteral("the folder \"%1\" cannot be named in monit's control file: it holds both "
                           "kinds of quote or a control character")
                .arg(Visible(absolute))};
    const Result<int> dir = openFolder(absolute);
    if (!dir)
        return dir.failure();
    // Closes the folder on each return from here on, the early failures included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{dir.value()};
    QStringList present;
    for (const char* name : kFileNames) {
        struct stat st {
        };
        // This pass only looks, and it covers all the names before the first write, so a refusal
        // leaves the folder untouched. A link or a special file is refused even with `replace`,
        // which applies to plain files alone.
        if (::fstatat(dir.value(), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(st.st_mode))
            return Failure{
                QStringLiteral("%1 is a link or not a plain file; it was left as it is and nothing was "
                               "written")
                    .arg(QDir(absolute).filePath(QLatin1String(name)))};
        present << QLatin1String(name);
    }
    if (!present.isEmpty() && !replace)
        return Failure{QStringLiteral("%1 %2 already in %3; nothing was written")
                           .arg(present.join(QStringLiteral(", ")),
                                present.size() > 1 ? QStringLiteral("are") : QStringLiteral("is"), absolute)};
    QStringList written;
    for (const auto& [name, text] : ExportFiles(site, absolute)) {
        // monit reads a control file only when no one else may.
        const mode_t mode = name == QStringLiteral("tavisent-monit.conf") ? 0600 : 0644;
        // The first failure ends the loop. Files stored before it stay in place, each of them
        // complete.
        if (Result<void> saved = writeAt(dir.value(), name, text.toUtf8(), mode); !saved)
            return Failure{QStringLiteral("%1: %2").arg(QDir(absolute).filePath(name), saved.why())};
        written.append(QDir(absolute).filePath(name));
    }
    return written;
}
