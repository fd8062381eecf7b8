#pragma once

// Base of every object a component library hands out. Interfaces derive from it; owners hold the
// object through std::unique_ptr<ComObject> or a derived pointer.
class ComObject
{
public:
    virtual ~ComObject() = default;
};

// Every component library exports these with C linkage:
//   int DllRegisterServer(void);      0 on success
//   int DllUnregisterServer(void);    0 on success
//   int TavisentInterfaceVersion(void);   the TAVISENT_INTERFACE_VERSION it was built with
//   ComObject* TavisentCreateObject(const char* progId);   nullptr for a ProgID it does not serve
#define TAVISENT_FACTORY_SYMBOL "TavisentCreateObject"
#define TAVISENT_VERSION_SYMBOL "TavisentInterfaceVersion"
using TavisentFactoryFn = ComObject* (*)(const char* progId);
using TavisentVersionFn = int (*)();
using DllEntryFn = int (*)();

// The version of the contract between the monitor and its components: ComObject, the component
// interfaces (IFileSystemObject, IWinsock, IInet, IWebBrowser and what they hand out) and the entries
// above. Raise it with any change to how one of them is laid out or what it means: a library built
// against another version is then refused by name before any of its code runs, instead of failing in
// a puzzling way inside the monitor.
#define TAVISENT_INTERFACE_VERSION 3
