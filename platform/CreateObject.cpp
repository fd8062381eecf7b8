#include "CreateObject.h"

#include "AppPaths.h"
#include "ComponentRecords.h"
#include "Diagnostics.h"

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

TavisentFactoryFn loadFactory(const QString& path, QString& why)
{
    auto& loaded = registry().loaded;
    if (auto it = loaded.constFind(path); it != loaded.constEnd())
        return it.value();
    if (!QFileInfo::exists(path)) {
        why = QStringLiteral("%1 does not exist").arg(path);
        return nullptr;
    }
    // Loaded locally: the components all export the same entry names, and interfaces still match
    // across libraries because the runtime compares type names.
    QLibrary lib(path);
    if (!lib.load()) {
        why = lib.errorString();
        return nullptr;
    }
    // The version first: no object of a library built for other interfaces is ever made, so a stale
    // one cannot fail somewhere inside the monitor. A refused library stays loaded, as every loaded
    // one does.
    auto version = reinterpret_cast<TavisentVersionFn>(lib.resolve(TAVISENT_VERSION_SYMBOL));
    if (version == nullptr) {
        why = QStringLiteral("%1 states no component interface version (it was built for an older Tavisent; "
                             "this program uses version %2)")
                  .arg(path)
                  .arg(TAVISENT_INTERFACE_VERSION);
        return nullptr;
    }
    if (const int built = version(); built != TAVISENT_INTERFACE_VERSION) {
        why = QStringLiteral("%1 was built for component interface version %2; this program uses version %3")
                  .arg(path)
                  .arg(built)
                  .arg(TAVISENT_INTERFACE_VERSION);
        return nullptr;
    }
    auto fn = reinterpret_cast<TavisentFactoryFn>(lib.resolve(TAVISENT_FACTORY_SYMBOL));
    if (fn == nullptr) {
        why = QStringLiteral("%1 has no entry %2").arg(path, QLatin1String(TAVISENT_FACTORY_SYMBOL));
        return nullptr;
    }
    loaded.insert(path, fn);
    return fn;
}

// Why `what` (the library or its folder, as `label` says) may not be trusted, or an empty text. As ssh
// does for its keys: only the user or root may own it, and neither its group nor others may write it,
// or someone else could put code into the monitor through it.
QString untrustedBecause(const QString& what, const QString& label)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(what).constData(), &st) != 0)
        return QStringLiteral("%1 cannot be examined: %2")
            .arg(label, QString::fromLocal8Bit(std::strerror(errno)));
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return QStringLiteral("%1 is owned by uid %2, neither you nor root").arg(label).arg(st.st_uid);
    if ((st.st_mode & S_IWOTH) != 0)
        return QStringLiteral("%1 is writable by others").arg(label);
    if ((st.st_mode & S_IWGRP) != 0)
        return QStringLiteral("%1 is writable by its group").arg(label);
    return {};
}

// The registered library's real path when it may be loaded; otherwise an empty text and the reason.
// The real path is what is checked and what is then loaded, so a link cannot be turned elsewhere in
// between.
QString trustedLibrary(const QString& path, QString& why)
{
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    if (real.isEmpty()) {
        why = QStringLiteral("%1 does not exist").arg(path);
        return {};
    }
    const QString folder = QFileInfo(real).absolutePath();
    why = untrustedBecause(real, real == path ? QStringLiteral("the file")
                                              : QStringLiteral("the file it leads to, ") + real);
    if (why.isEmpty())
        why = untrustedBecause(folder, QStringLiteral("its folder ") + folder);
    return why.isEmpty() ? real : QString();
}

std::unique_ptr<ComObject> createFrom(const QString& path, const QString& progId, QString& why)
{
    TavisentFactoryFn fn = loadFactory(path, why);
    if (fn == nullptr)
        return nullptr;
    std::unique_ptr<ComObject> object(fn(progId.toUtf8().constData()));
    if (!object)
        why = QStringLiteral("%1 does not serve %2").arg(path, progId);
    return object;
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
        QString why;
        const QString trusted = trustedLibrary(registered, why);
        if (!trusted.isEmpty()) {
            if (auto object = createFrom(trusted, progId, why))
                return object;
        }
        // A record that leads nowhere is an old registration, not news; one that leads to a library we
        // will not use is said once per attempt.
        if (QFileInfo::exists(registered))
            Diagnostic(QStringLiteral("not using %1, registered for %2: %3; trying the program's folder")
                           .arg(registered, progId, why));
        reasons << QStringLiteral("registered library: %1").arg(why);
    }
    const QString file = ComponentLibraryFile(progId);
    if (!file.isEmpty()) {
        QString why;
        if (auto object = createFrom(ComponentFolder() + QLatin1Char('/') + file, progId, why))
            return object;
        reasons << QStringLiteral("program folder: %1").arg(why);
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
    return set.isEmpty() ? ComponentFolderOf(QCoreApplication::applicationDirPath()) : set;
}
