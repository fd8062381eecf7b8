/*
 * Generates the C entry points through which a component library reports its contract version,
 * creates its object and adds or removes its own registry record. The version is compiled into the
 * library, so a loader can compare it before asking for an object. Registration finds the
 * library's path from the address of a local function and has ComponentRecords store it under the
 * ProgID; unregistration drops that record. The entries share no state, and creating an object
 * does not need registration first.
 */
#pragma once

// The four entries every component library exports, for a library that serves one ProgID with one
// class. Use once, in one source file of the component:
//   TAVISENT_COMPONENT_ENTRIES("Scripting.FileSystemObject", FileSystemObject)

#include "platform/interfaces/ComObject.h"
#include "platform/interfaces/ComponentRecords.h"

#include <cstring>

// CLASS must derive from ComObject and have a default constructor; the caller owns the object
// returned. The ProgID match is exact: with "Scripting.FileSystemObject", a request for
// "scripting.filesystemobject" gets nullptr. The anchor sits in an unnamed namespace so that its
// address lies in this library; an exported function of the same name could resolve to another
// library's copy, and the wrong path would be recorded. Unregistering returns 0 when there is no
// registry file.
#define TAVISENT_COMPONENT_ENTRIES(PROG_ID, CLASS)                                                           \
    namespace                                                                                                \
    {                                                                                                        \
    /* Something of this library only: the library's own path is asked of it. */                             \
    void tavisentComponentAnchor() {}                                                                        \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) int TavisentInterfaceVersion()                         \
    {                                                                                                        \
        return TAVISENT_INTERFACE_VERSION;                                                                   \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) ComObject* TavisentCreateObject(const char* progId)    \
    {                                                                                                        \
        if (progId == nullptr || std::strcmp(progId, PROG_ID) != 0)                                          \
            return nullptr;                                                                                  \
        return new CLASS();                                                                                  \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) int DllRegisterServer()                                \
    {                                                                                                        \
        return ComponentRecords::RegisterSelf(QString::fromLatin1(PROG_ID),                                  \
                                              reinterpret_cast<const void*>(&tavisentComponentAnchor));      \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) int DllUnregisterServer()                              \
    {                                                                                                        \
        return ComponentRecords::Remove(QString::fromLatin1(PROG_ID));                                       \
    }
