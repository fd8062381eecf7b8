/*
 * Works out the program's name and folders. An empty override falls back to what QCoreApplication
 * reports. The layout functions use only the folder they are given, and the place of scrrun.dll
 * decides between the build and installed layouts.
 */
#include "platform/core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{
QString& programFolder()
{
    static QString f;
    return f;
}
QString& exeName()
{
    static QString n;
    return n;
}
} // namespace

QString ProgramFolder()
{
    return programFolder().isEmpty() ? QCoreApplication::applicationDirPath() : programFolder();
}

void SetProgramFolder(const QString& folder)
{
    programFolder() = folder;
}

QString ExeName()
{
    if (!exeName().isEmpty())
        return exeName();
    // Only the last suffix is cut: "a.b.exe" gives "a.b".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void SetExeName(const QString& name)
{
    exeName() = name;
}

QString AppTitle()
{
    return ExeName();
}

QString PrivateLibraryFolder(const QString& programFolder)
{
    // The ".." is resolved in the text alone: /opt/x/bin gives /opt/x/libexec/tavisent.
    return QDir::cleanPath(programFolder + QStringLiteral("/../libexec/tavisent"));
}

bool RunsFromInstalledTree(const QString& programFolder)
{
    // A library beside the program wins, so a folder holding one counts as a build folder even if
    // the private folder has its own.
    return !QFileInfo::exists(programFolder + QStringLiteral("/scrrun.dll")) &&
           QFileInfo::exists(PrivateLibraryFolder(programFolder) + QStringLiteral("/scrrun.dll"));
}

QString ComponentFolderOf(const QString& programFolder)
{
    return RunsFromInstalledTree(programFolder) ? PrivateLibraryFolder(programFolder) : programFolder;
}

QString MachineConfigFolderOf(const QString& programFolder)
{
    if (!RunsFromInstalledTree(programFolder))
        return programFolder;
    // /usr/bin gives the prefix /usr and so /etc/tavisent; /opt/x/bin gives /opt/x/etc/tavisent.
    return MachineConfigFolderOfPrefix(QDir::cleanPath(programFolder + QStringLiteral("/..")));
}

QString MachineConfigFolderOfPrefix(const QString& prefix)
{
    return prefix == QStringLiteral("/usr") ? QStringLiteral("/etc/tavisent")
                                            : prefix + QStringLiteral("/etc/tavisent");
}
