/*
 * Picks the folder SingleInstance keeps its lock in. Choose lists up to three candidates in order
 * of preference and hands each to Prepare, which creates or closes the folder and leaves the
 * verdict to CheckPrivate. The first that passes is returned and later ones stay untouched. No
 * choice is kept between calls, so each call examines the disk afresh.
 */
#include "platform/core/RuntimeFolder.h"

#include "platform/core/DiagnosticOnce.h"
#include "platform/core/TextRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace RuntimeFolder
{

Result<void> CheckPrivate(const QString& path, bool followLink)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {
    };
    const int rc = followLink ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
    if (rc != 0)
        return Failure{
            QStringLiteral("cannot be examined (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)))};
    // Reached only after lstat; stat reports the link's target instead.
    if (S_ISLNK(st.st_mode))
        return Failure{QStringLiteral("is a link")};
    if (!S_ISDIR(st.st_mode))
        return Failure{QStringLiteral("is not a folder")};
    if (st.st_uid != ::geteuid())
        return Failure{QStringLiteral("belongs to uid %1, not to you").arg(st.st_uid)};
    // Any group or other bit refuses the folder: 0755 & 0077 leaves 0055, while 0700 leaves 0.
    if ((st.st_mode & 0077) != 0)
        return Failure{
            QStringLiteral("is open to others (mode %1)").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))};
    return {};
}

Result<void> Prepare(const QString& path, bool followLink, bool mayCloseIt)
{
    const QByteArray name = QFile::encodeName(path);
    // An existing folder makes mkdir fail with EEXIST, which is fine; other failures surface in
    // CheckPrivate below.
    if (::mkdir(name.constData(), 0700) != 0 && errno == ENOENT) {
        // A missing parent (the cache folder of a new account): made as the user's folders are.
        QDir().mkpath(QFileInfo(path).absolutePath());
        ::mkdir(name.constData(), 0700);
    }
    struct stat st {
    };
    // lstat, even when followLink is true: a link is not a folder here, so its target's mode is
    // left alone and CheckPrivate refuses an open one.
    if (mayCloseIt && ::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::geteuid() && (st.st_mode & 0077) != 0)
        ::chmod(name.constData(), 0700);
    return CheckPrivate(path, followLink);
}

namespace
{
} // namespace

QString Choose()
{
    struct Candidate {
        QString path;
        QString label;
        bool followLink;
        bool mayCloseIt;
    };
    // A relative value is skipped without a message, as it never becomes a candidate.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QList<Candidate> candidates;
    // The session's own folder is the user's to arrange: it is used or passed over, never changed.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        candidates.append(
            {runtime, QStringLiteral("the runtime folder %1 (XDG_RUNTIME_DIR)").arg(runtime), true, false});
    const QString shared = QDir::tempPath() + QStringLiteral("/Tavisent-") + QString::number(::geteuid());
    candidates.append({shared, QStringLiteral("the folder %1").arg(shared), false, true});
    const QString own = TextRules::XdgFolder("XDG_CACHE_HOME", QStringLiteral("/.cache")) +
                        QStringLiteral("/Tavisent/Runtime");
    candidates.append({own, QStringLiteral("the folder %1").arg(own), true, true});

    for (const Candidate& c : candidates) {
        const Result<void> usable = Prepare(c.path, c.followLink, c.mayCloseIt);
        if (usable)
            return c.path;
        // The reasons from CheckPrivate carry no subject, so they read on after "it".
        DiagnosticOnce(
            QStringLiteral("the instance lock is not kept in %1: it %2").arg(c.label, usable.why()));
    }
    return {};
}

} // namespace RuntimeFolder
