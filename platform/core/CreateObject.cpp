#include "platform/core/CreateObject.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Result.h"
#include "platform/interfaces/ComponentRecords.h"
#include "platform/interfaces/Diagnostics.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

#include <cerrno>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

struct Registry {
    std::map<QString, ComponentFactory> factories;
    // Loaded libraries stay loaded for the life of the process: objects they made may still be alive
    // anywhere, and Qt-based libraries do not survive being unloaded cleanly.
    QHash<QString, TavisentFactoryFn> loaded;
    QString componentFolder;
};

Registry& registry()
{
    static Registry r;
    return r;
}

Result<TavisentFactoryFn> loadFactory(const QString& path)
{
    auto& loaded = registry().loaded;
    if (auto it = loaded.constFind(path); it != loaded.constEnd())
        return it.value();
    if (!QFileInfo::exists(path))
        return Failure{QStringLiteral("%1 does not exist").arg(path)};
    // Loaded locally: the components all export the same entry names, and interfaces still match
    // across libraries because the runtime compares type names.
    QLibrary lib(path);
    if (!lib.load())
        return Failure{lib.errorString()};
    // The version first: no object of a library built for other interfaces is ever made, so a stale
    // one cannot fail somewhere inside the monitor. A refused library stays loaded, as every loaded
    // one does.
    auto version = reinterpret_cast<TavisentVersionFn>(lib.resolve(TAVISENT_VERSION_SYMBOL));
    if (version == nullptr)
        return Failure{QStringLiteral("%1 states no component interface version (it was built for an older "
                                      "Tavisent; this program uses version %2)")
                           .arg(path)
                           .arg(TAVISENT_INTERFACE_VERSION)};
    if (const int built = version(); built != TAVISENT_INTERFACE_VERSION)
        return Failure{
            QStringLiteral("%1 was built for component interface version %2; this program uses version %3")
                .arg(path)
                .arg(built)
                .arg(TAVISENT_INTERFACE_VERSION)};
    auto fn = reinterpret_cast<TavisentFactoryFn>(lib.resolve(TAVISENT_FACTORY_SYMBOL));
    if (fn == nullptr)
        return Failure{
            QStringLiteral("%1 has no entry %2").arg(path, QLatin1String(TAVISENT_FACTORY_SYMBOL))};
    loaded.insert(path, fn);
    return fn;
}

// Whether `what` (the library or its folder, as `label` says) may be trusted. As ssh does for its
// keys: only the user or root may own it, and neither its group nor others may write it, or someone
// else could put code into the monitor through it.
Result<void> trustworthy(const QString& what, const QString& label)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(what).constData(), &st) != 0)
        return Failure{QStringLiteral("%1 cannot be examined: %2")
                           .arg(label, QString::fromLocal8Bit(std::strerror(errno)))};
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return Failure{
            QStringLiteral("%1 is owned by uid %2, neither you nor root").arg(label).arg(st.st_uid)};
    if ((st.st_mode & S_IWOTH) != 0)
        return Failure{QStringLiteral("%1 is writable by others").arg(label)};
    if ((st.st_mode & S_IWGRP) != 0)
        return Failure{QStringLiteral("%1 is writable by its group").arg(label)};
    return {};
}

// The registered library's real path when it may be loaded. The real path is what is checked and
// what is then loaded, so a link cannot be turned elsewhere in between.
Result<QString> trustedLibrary(const QString& path)
{
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    if (real.isEmpty())
        return Failure{QStringLiteral("%1 does not exist").arg(path)};
    const QString folder = QFileInfo(real).absolutePath();
    if (const Result<void> file =
            trustworthy(real, real == path ? QStringLiteral("the file")
                                           : QStringLiteral("the file it leads to, ") + real);
        !file)
        return file.failure();
    if (const Result<void> itsFolder = trustworthy(folder, QStringLiteral("its folder ") + folder);
        !itsFolder)
        return itsFolder.failure();
    return real;
}

Result<std::unique_ptr<ComObject>> createFrom(const QString& path, const QString& progId)
{
    const Result<TavisentFactoryFn> fn = loadFactory(path);
    if (!fn)
        return fn.failure();
    std::unique_ptr<ComObject> object(fn.value()(progId.toUtf8().constData()));
    if (!object)
        return Failure{QStringLiteral("%1 does not serve %2").arg(path, progId)};
    return object;
}

Result<std::unique_ptr<ComObject>> createFromRegistered(const QString& registered, const QString& progId)
{
    const Result<QString> trusted = trustedLibrary(registered);
    if (!trusted)
        return trusted.failure();
    return createFrom(trusted.value(), progId);
}

} // namespace

QString ComponentLibraryFile(const QString& progId)
{
    static const std::map<QString, QString> files = {
        {QStringLiteral("Scripting.FileSystemObject"), QStringLiteral("scrrun.dll")},
        {QStringLiteral("MSWinsockLib.Winsock"), QStringLiteral("mswinsck.ocx")},
        {QStringLiteral("InetCtlsObjects.Inet"), QStringLiteral("msinet.ocx")},
        {QStringLiteral("SHDocVw.InternetExplorer"), QStringLiteral("shdocvw.dll")},
    };
    auto it = files.find(progId);
    return it == files.end() ? QString() : it->second;
}

std::unique_ptr<ComObject> CreateObject(const QString& progId)
{
    auto& factories = registry().factories;
    if (auto it = factories.find(progId); it != factories.end())
        return it->second();

    QStringList reasons;
    const QString registered = ComponentRecords::RegisteredPath(progId);
    if (!registered.isEmpty()) {
        Result<std::unique_ptr<ComObject>> object = createFromRegistered(registered, progId);
        if (object)
            return std::move(object).value();
        // A record that leads nowhere is an old registration, not news; one that leads to a library we
        // will not use is said once per attempt.
        if (QFileInfo::exists(registered))
            Diagnostic(QStringLiteral("not using %1, registered for %2: %3; trying the program's folder")
                           .arg(registered, progId, object.why()));
        reasons << QStringLiteral("registered library: %1").arg(object.why());
    }
    const QString file = ComponentLibraryFile(progId);
    if (!file.isEmpty()) {
        Result<std::unique_ptr<ComObject>> object =
            createFrom(ComponentFolder() + QLatin1Char('/') + file, progId);
        if (object)
            return std::move(object).value();
        reasons << QStringLiteral("program folder: %1").arg(object.why());
    }
    const QString component = file.isEmpty() ? progId : QStringLiteral("%1 (%2)").arg(progId, file);
    QString text = QStringLiteral("ActiveX component can't create object: %1 is not registered and was "
                                  "not found in the program's folder; run Corvanel to register it.")
                       .arg(component);
    if (!reasons.isEmpty())
        text += QStringLiteral(" (") + reasons.join(QStringLiteral("; ")) + QLatin1Char(')');
    throw PlatformError(429, text);
}

void InstallComponentFactory(const QString& progId, ComponentFactory factory)
{
    registry().factories[progId] = std::move(factory);
}

void RemoveComponentFactory(const QString& progId)
{
    registry().factories.erase(progId);
}

void SetComponentFolder(const QString& folder)
{
    registry().componentFolder = folder;
}

QString ComponentFolder()
{
    const QString& set = registry().componentFolder;
    if (!set.isEmpty())
        return set;
    // Before the application object is made (the program's own start) the folder is the program's.
    return ComponentFolderOf(QCoreApplication::instance()
                                 ? QCoreApplication::applicationDirPath()
                                 : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
}
