#pragma once

#include "platform/interfaces/ComObject.h"
#include "platform/interfaces/PlatformError.h"

#include <QString>
#include <functional>
#include <memory>

using ComponentFactory = std::function<std::unique_ptr<ComObject>()>;

// The library file that serves a ProgID ("scrrun.dll" for "Scripting.FileSystemObject", ...), or an
// empty text for a ProgID no component of ours serves.
QString ComponentLibraryFile(const QString& progId);

// Makes the object for a ProgID: an installed in-process factory first (tests), then the library
// recorded in the per-user component registry, then the library of that name in the program's
// folder. Throws PlatformError 429 naming the component when none of these gives an object.
std::unique_ptr<ComObject> CreateObject(const QString& progId);

template <class Interface> std::unique_ptr<Interface> CreateObjectAs(const QString& progId)
{
    std::unique_ptr<ComObject> object = CreateObject(progId);
    auto* typed = dynamic_cast<Interface*>(object.get());
    if (typed == nullptr)
        throw PlatformError(13, QStringLiteral("Type mismatch: the component for %1 does not offer the "
                                               "expected interface")
                                    .arg(progId));
    // The typed pointer takes the object over.
    std::unique_ptr<Interface> taken(typed);
    (void)object.release();
    return taken;
}

// Tests script the world through these; an installed factory wins over every library.
void InstallComponentFactory(const QString& progId, ComponentFactory factory);
void RemoveComponentFactory(const QString& progId);

// Where the fallback looks for component libraries; the folder of the running executable unless set.
void SetComponentFolder(const QString& folder);
QString ComponentFolder();
