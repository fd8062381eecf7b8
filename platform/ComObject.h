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
//   ComObject* TavisentCreateObject(const char* progId);   nullptr for a ProgID it does not serve
#define TAVISENT_FACTORY_SYMBOL "TavisentCreateObject"
using TavisentFactoryFn = ComObject* (*)(const char* progId);
using DllEntryFn = int (*)();
