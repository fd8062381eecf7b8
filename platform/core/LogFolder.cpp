/*
 * Picks the folder for the logs and makes sure it can be used. ChooseLogFolder tests the program's
 * folder, lets LogFolderFor apply the rule, and creates the result only when it is the per-user
 * one. A failure there is kept as text in the choice, not thrown, and is dropped again if the
 * program's folder can serve after all.
 */
#include "platform/core/LogFolder.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Result.h"
#include "platform/core/TextRules.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Each missing level is made with user-only access, as the base-directory rules ask for the state home.
Result<void> makeUserOnly(const QString& folder)
{
    QString built;
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        built += QLatin1Char('/') + part;
        const QByteArray path = QFile::encodeName(built);
        // A level that exists already is passed over and keeps its mode, so /home stays as it is
        // while a missing .local below it gets 0700.
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            return Failure{
                built == folder
                    ? QStringLiteral("the folder %1 cannot be created: %2").arg(folder, reason(errno))
                    : QStringLiteral("the folder %1 cannot be created (%2: %3)")
                          .arg(folder, built, reason(errno))};
    }
    return {};
}

bool canWrite(const QString& folder)
{
    // Creating a file in a folder takes both write and search permission. On failure errno is left
    // for ChooseLogFolder to word.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}
} // namespace

QString LogFolderFor(const QString& programFolder, bool programFolderIsTheUsers, const QString& stateHome,
                     const QString& home)
{
    if (programFolderIsTheUsers)
        return programFolder;
    return QDir::cleanPath(TextRules::XdgFolderFrom(stateHome, home, QStringLiteral("/.local/state")) +
                           QStringLiteral("/Tavisent"));
}

LogFolderChoice ChooseLogFolder()
{
    const QString program = ProgramFolder();
    const bool theUsers = canWrite(program) && !RunsFromInstalledTree(program);
    LogFolderChoice choice;
    choice.folder = LogFolderFor(program, theUsers, qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
    if (theUsers)
        return choice;
    // Making the folder also succeeds when it was there before, perhaps without write access,
    // hence the second test.
    if (const Result<void> made = makeUserOnly(choice.folder); !made)
        choice.problem = made.why();
    else if (!canWrite(choice.folder))
        choice.problem =
            QStringLiteral("the folder %1 cannot be written: %2").arg(choice.folder, reason(errno));
    // An installed tree the user may write (a prefix in their home) still beats keeping no history.
    if (!choice.problem.isEmpty() && canWrite(program))
        choice = LogFolderChoice{program, {}};
    return choice;
}
