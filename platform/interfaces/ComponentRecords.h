#pragma once

// The per-user component registry file: "ProgID = absolute library path" under [Components].
// Header-only and stateless on purpose: the component libraries write it from their
// DllRegisterServer entries and the monitor reads it, and neither may carry a second copy of the
// other's state.

#include "platform/core/PlainFile.h"
#include "platform/core/TextRules.h"
#include "platform/interfaces/Diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <dlfcn.h>

namespace ComponentRecords
{

inline QString ConfigFolder()
{
    return TextRules::XdgFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")) + QStringLiteral("/Tavisent");
}

inline QString RegistryFile()
{
    return ConfigFolder() + QStringLiteral("/Components.ini");
}

inline QString KeyFor(const QString& progId)
{
    return QStringLiteral("Components/") + progId;
}

// Whether the registry file may be read, or why not (a FIFO, a link to a device, a huge file).
inline Result<void> CheckRegistry()
{
    return PlainFile::CheckReadable(RegistryFile());
}

// A registry that may not be read is passed over as an unreadable one is: no record, and the
// library is looked for in the program's folder. Said once per process, file and reason: the same
// reason for another file (the settings folder moved) is news.
inline QString RegisteredPath(const QString& progId)
{
    if (const Result<void> readable = CheckRegistry(); !readable) {
        const QString line =
            QStringLiteral("the component registry %1 %2; it is ignored").arg(RegistryFile(), readable.why());
        static QString said;
        if (said != line) {
            said = line;
            Diagnostic(line);
        }
        return {};
    }
    QSettings s(RegistryFile(), QSettings::IniFormat);
    return s.value(KeyFor(progId)).toString();
}

// 0 on success, otherwise a nonzero code (the registry file could not be written).
inline int Write(const QString& progId, const QString& libraryPath)
{
    if (!QDir().mkpath(ConfigFolder()) || !CheckRegistry())
        return 1;
    QSettings s(RegistryFile(), QSettings::IniFormat);
    s.setValue(KeyFor(progId), libraryPath);
    s.sync();
    return s.status() == QSettings::NoError ? 0 : 1;
}

inline int Remove(const QString& progId)
{
    if (!QFile::exists(RegistryFile()))
        return 0;
    if (!CheckRegistry())
        return 1;
    QSettings s(RegistryFile(), QSettings::IniFormat);
    s.remove(KeyFor(progId));
    s.sync();
    return s.status() == QSettings::NoError ? 0 : 1;
}

// The absolute path of the shared object that holds `symbolInLibrary`, as the loader mapped it.
inline QString LibraryPathOf(const void* symbolInLibrary)
{
    Dl_info info{};
    if (dladdr(symbolInLibrary, &info) == 0 || info.dli_fname == nullptr)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

// DllRegisterServer body shared by the components: records the library's own path.
inline int RegisterSelf(const QString& progId, const void* symbolInLibrary)
{
    const QString path = LibraryPathOf(symbolInLibrary);
    if (path.isEmpty())
        return 1;
    return Write(progId, path);
}

} // namespace ComponentRecords
