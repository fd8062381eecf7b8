#include "ComponentEntries.h"
#include "Winsock.h"

TAVISENT_COMPONENT_ENTRIES("MSWinsockLib.Winsock", Winsock)
