/*
 * Folder and name come from a stored override, or from the running executable while that override
 * is empty.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace
{
QString& programFolder()
{
    // Built at the first call, so even another file's static initialiser finds it constructed.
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
    // Needs a live QCoreApplication; only the last suffix is cut, so a.b.exe gives a.b.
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
