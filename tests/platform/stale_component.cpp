// A Scripting.FileSystemObject component as a library built for other interfaces would be: with
// STALE_VERSION defined it states that version, without it it states none (built before versions
// were stated). Its factory must never be reached; if it were, the test process ends at once.
#include "platform/interfaces/ComObject.h"

#include <cstdlib>

#ifdef STALE_VERSION
extern "C" __attribute__((visibility("default"))) int TavisentInterfaceVersion()
{
    return STALE_VERSION;
}
#endif

extern "C" __attribute__((visibility("default"))) ComObject* TavisentCreateObject(const char*)
{
    std::abort();
}

extern "C" __attribute__((visibility("default"))) int DllRegisterServer()
{
    return 0;
}

extern "C" __attribute__((visibility("default"))) int DllUnregisterServer()
{
    return 0;
}
