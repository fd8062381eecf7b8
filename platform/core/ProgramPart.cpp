/*
 * Loads a shared library from the component folder on first request, keeps its handle for later
 * requests, and looks up one named entry in it.
 */
#include "platform/core/ProgramPart.h"

#include "platform/core/CreateObject.h"

#include <QFile>
#include <QHash>

#include <dlfcn.h>

Result<void*> ProgramPartEntry(const QString& file, const char* symbol, PartBinding binding)
{
    static QHash<QString, void*> loaded;
    const QString path = ComponentFolder() + QLatin1Char('/') + file;
    void* handle = loaded.value(path);
    // Only a successful load is stored, so a failed one is tried again next time.
    if (!handle) {
        const int bind = binding == PartBinding::AtLoad ? RTLD_NOW : RTLD_LAZY;
        handle = ::dlopen(QFile::encodeName(path).constData(), bind | RTLD_LOCAL);
        if (!handle)
            return Failure{QString::fromLocal8Bit(::dlerror())};
        loaded.insert(path, handle);
    }
    void* entry = ::dlsym(handle, symbol);
    if (!entry)
        return Failure{QStringLiteral("%1 has no entry %2").arg(path, QLatin1String(symbol))};
    return entry;
}
