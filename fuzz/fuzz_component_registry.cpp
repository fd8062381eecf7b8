// The per-user component registry, Components.ini: the library path recorded for each component.

#include "fuzz/FuzzSupport.h"
#include "platform/core/CreateObject.h"
#include "platform/interfaces/ComponentRecords.h"

// Takes the whole input as the registry file's content and looks up four components in it; the
// recorded path may come out as anything, but each component must still have a library file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::App();
    // Done once per process and in this order: the variable is set before the folder is asked for,
    // and Write aborts when the folder is missing.
    static const bool pointed = (qputenv("XDG_CONFIG_HOME", Fuzz::Folder().toLocal8Bit()),
                                 QDir().mkpath(ComponentRecords::ConfigFolder()));
    (void)pointed;
    Fuzz::Write(ComponentRecords::RegistryFile(), QByteArrayView(data, qsizetype(size)));
    for (const char* progId : {"Scripting.FileSystemObject", "MSWinsockLib.Winsock", "InetCtlsObjects.Inet",
                               "SHDocVw.InternetExplorer"}) {
        const QString path = ComponentRecords::RegisteredPath(QLatin1String(progId));
        Fuzz::Expect(!ComponentLibraryFile(QLatin1String(progId)).isEmpty(),
                     "our components have their files");
        (void)path;
    }
    return 0;
}
