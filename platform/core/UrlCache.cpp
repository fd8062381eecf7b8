#include "platform/core/ProbeHttpCache.h"
#include "platform/interfaces/IUrlCache.h"

namespace
{
IUrlCache* installed = nullptr;
}

IUrlCache& CurrentUrlCache()
{
    if (installed != nullptr)
        return *installed;
    // Stateless between calls apart from open enumerations, which CleanCache closes.
    static ProbeHttpCache probeCache;
    return probeCache;
}

void SetUrlCache(IUrlCache* cache)
{
    installed = cache;
}
