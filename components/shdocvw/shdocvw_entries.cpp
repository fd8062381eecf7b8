#include "ComponentRecords.h"
#include "WebBrowser.h"

#include <cstring>

namespace
{
constexpr const char* kProgId = "SHDocVw.InternetExplorer";

// Something of this library only: an exported entry's address may resolve to the same-named entry
// of another component that was loaded with global symbols first.
void anchor() {}
} // namespace

extern "C" __attribute__((visibility("default"))) ComObject* TavisentCreateObject(const char* progId)
{
    if (progId == nullptr || std::strcmp(progId, kProgId) != 0)
        return nullptr;
    return new WebBrowser();
}

extern "C" __attribute__((visibility("default"))) int DllRegisterServer()
{
    return ComponentRecords::RegisterSelf(QString::fromLatin1(kProgId),
                                          reinterpret_cast<const void*>(&anchor));
}

extern "C" __attribute__((visibility("default"))) int DllUnregisterServer()
{
    return ComponentRecords::Remove(QString::fromLatin1(kProgId));
}
