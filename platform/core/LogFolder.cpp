#include "platform/core/LogFolder.h"

#include "platform/core/AppPaths.h"
#include "platform/core/DiagnosticOnce.h"
#include "platform/core/MakeFolder.h"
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

bool canWrite(const QString& folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

// An existing folder that another user owns, or that others may write, could hold their links in
// place of the logs: it is passed over. A missing folder is the user's to make.
Result<void> usableIfThere(const QString& folder)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return {};
    if (!S_ISDIR(st.st_mode))
        return {}; // making it fails, and says why
    if (st.st_uid != ::geteuid())
        return Failure{QStringLiteral("it belongs to uid %1, not to you").arg(st.st_uid)};
    if ((st.st_mode & 0022) != 0)
        return Failure{
            QStringLiteral("others may write it (mode %1)").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))};
    return {};
}

bool passOver(const QString& folder)
{
    const Result<void> usable = usableIfThere(folder);
    if (!usable)
        DiagnosticOnce(QStringLiteral("the logs are not kept in %1: %2").arg(folder, usable.why()));
    return !usable;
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
    const bool theUsers = canWrite(program) && !RunsFromInstalledTree(program) && !passOver(program);
    LogFolderChoice choice;
    choice.folder = LogFolderFor(program, theUsers, qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
    if (theUsers)
        return choice;
    // The state home of the environment, then the default one, then the program's folder.
    if (passOver(choice.folder)) {
        const QString fallback = LogFolderFor(program, false, {}, QDir::homePath());
        if (fallback != choice.folder && !passOver(fallback)) {
            choice.folder = fallback;
        } else {
            if (canWrite(program) && !passOver(program))
                return LogFolderChoice{program, {}};
            choice.problem = QStringLiteral("the folder %1 is not yours alone: %2")
                                 .arg(choice.folder, usableIfThere(choice.folder).why());
            return choice;
        }
    }
    // Each missing level is made with user-only access, as the base-directory rules ask for the state
    // home.
    if (const Result<void> made = MakeFolders(choice.folder, 0700); !made)
        choice.problem = made.why();
    else if (!canWrite(choice.folder))
        choice.problem =
            QStringLiteral("the folder %1 cannot be written: %2").arg(choice.folder, reason(errno));
    // An installed tree the user may write (a prefix in their home) still beats keeping no history.
    if (!choice.problem.isEmpty() && canWrite(program) && !passOver(program))
        choice = LogFolderChoice{program, {}};
    return choice;
}
